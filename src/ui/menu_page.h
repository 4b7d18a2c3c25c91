#pragma once
// The menu: stops the game, shows the stored level and starts the run.
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text_label.h"
#include "ui/kt_page.h"

class MenuPage : public KT::UI::KT_Page {
  public:
    static void Describe(eng::TypeBuilder<MenuPage>& t);

    // Time scale 0, "Level: N", start button bound to starting the run and opening the HUD.
    void SetValues() override;
    void SetValuesOnSceneLoad() override {}

  private:
    eng::Ref<eng::Button> startButton;
    eng::Ref<eng::TextLabel> currentLevel;
};
