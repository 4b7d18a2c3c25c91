#pragma once
// The pause page: stops the game; restart reloads the level, resume goes back to the HUD.
#include "platform/ui/ui_button.h"
#include "ui/kt_page.h"

class PausePage : public KT::UI::KT_Page {
  public:
    static void Describe(eng::TypeBuilder<PausePage>& t);
    void SetValues() override;

  private:
    eng::Ref<eng::Button> restartButton;
    eng::Ref<eng::Button> resumeButton;
};
