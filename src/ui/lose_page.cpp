/*
 * Opening the page freezes game time and binds retry to loading the current level.
 */
#include "ui/lose_page.h"

#include "flow/level_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

void LosePage::Describe(eng::TypeBuilder<LosePage>& t) {
    t.Base<KT::UI::KT_Page>()
        .Field("retryButton", &LosePage::retryButton)
        .Doc("button that reloads the level");
}

void LosePage::SetValues() {
    world().time().timeScale = 0;
    // The manager is looked up at the click; without one the click does nothing.
    BindButton(retryButton.Get(), [] {
        if (LevelManager* levels = LevelManager::instance.Get()) levels->LoadCurrentLevel();
    });
}
