/*
 * Returns the game to normal speed when the page opens, wires the pause button, and then writes
 * the frame rate to a label on each frame that has game time.
 */
#include "ui/hud_page.h"

#include <climits>
#include <string>

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "powers/super_power_slider.h"
#include "ui/pause_page.h"
#include "ui/ui_manager.h"

void HUDPage::Describe(eng::TypeBuilder<HUDPage>& t) {
    t.Base<KT::UI::KT_Page>()
        .Field("superPowerManager", &HUDPage::superPowerManager)
        .Doc("the super-power meter")
        .Field("pauseButton", &HUDPage::pauseButton)
        .Doc("button that opens the pause page")
        .Field("fpsText", &HUDPage::fpsText)
        .Doc("label showing the frame rate");
}

void HUDPage::SetValues() {
    world().time().timeScale = 1;
    BindButton(pauseButton.Get(), [] {
        // The manager is looked up at the click, not at binding, so a click without one does
        // nothing.
        if (auto* ui = KT::UI::UI_Manager::instance.Get()) ui->OpenPage(ui->GetPageOfType<PausePage>());
    });
}

void HUDPage::OnFrame() {
    eng::TextLabel* label = fpsText.Get();
    float dt = world().time().deltaTime;
    // A frame of no game time has no rate to show; a tiny one would overflow the whole number.
    if (!label || !(dt > 0)) return;
    float rate = 1.0f / dt;
    // A float beyond the range of int can't be converted safely, so the limit is tested first. A
    // frame of 0.016 seconds gives 62.5 and shows 62.
    int shown = rate >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(rate);
    label->text = std::to_string(shown);
}
