#pragma once
// The heads-up display: runs the game at full speed, holds the super-power meter, pauses, and
// shows the frame rate in game time.
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text_label.h"
#include "ui/kt_page.h"

class SuperPower_Slider;

class HUDPage : public KT::UI::KT_Page {
  public:
    // The super-power meter; enemies and squad members fill it through this page.
    eng::Ref<SuperPower_Slider> superPowerManager;
    eng::Ref<eng::TextLabel> fpsText;

    static void Describe(eng::TypeBuilder<HUDPage>& t);

    // Time scale 1, pause button bound to opening the pause page.
    void SetValues() override;
    // 1 / game frame time, truncated; left as it is on a frame of no game time.
    void OnFrame() override;

  private:
    eng::Ref<eng::Button> pauseButton;
};
