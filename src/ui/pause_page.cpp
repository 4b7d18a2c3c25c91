/*
 * Opening the page freezes game time and binds its two buttons: one loads the current level again,
 * the other opens the HUD page through the UI manager.
 */
#include "ui/pause_page.h"

#include "flow/level_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"

void PausePage::Describe(eng::TypeBuilder<PausePage>& t) {
    t.Base<KT::UI::KT_Page>()
        .Field("restartButton", &PausePage::restartButton)
        .Doc("button that reloads the level")
        .Field("resumeButton", &PausePage::resumeButton)
        .Doc("button that goes back to the heads-up display");
}

void PausePage::SetValues() {
    world().time().timeScale = 0;
    // Both actions look up their manager at the click, so nothing is held from when the page
    // opened, and a missing manager makes the click do nothing.
    BindButton(restartButton.Get(), [] {
        if (LevelManager* levels = LevelManager::instance.Get()) levels->LoadCurrentLevel();
    });
    // The HUD sets the time scale back to 1, whatever it was when the game was paused.
    BindButton(resumeButton.Get(), [] {
        if (auto* ui = KT::UI::UI_Manager::instance.Get()) ui->OpenPage(ui->GetPageOfType<HUDPage>());
    });
}
