#pragma once
// The win page: the next-level button advances the stored level. The game keeps running.
#include "platform/ui/ui_button.h"
#include "ui/kt_page.h"

class WinPage : public KT::UI::KT_Page {
  public:
    static void Describe(eng::TypeBuilder<WinPage>& t);
    void SetValues() override;

  private:
    eng::Ref<eng::Button> nextLevelBtn;
};
