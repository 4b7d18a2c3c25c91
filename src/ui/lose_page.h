#pragma once
// The lose page: stops the game; retry reloads the level.
#include "platform/ui/ui_button.h"
#include "ui/kt_page.h"

class LosePage : public KT::UI::KT_Page {
  public:
    static void Describe(eng::TypeBuilder<LosePage>& t);
    void SetValues() override;

  private:
    eng::Ref<eng::Button> retryButton;
};
