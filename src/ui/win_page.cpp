#include "ui/win_page.h"

#include "flow/level_manager.h"
#include "platform/core/describe.h"

void WinPage::Describe(eng::TypeBuilder<WinPage>& t) {
    t.Base<KT::UI::KT_Page>()
        .Field("nextLevelBtn", &WinPage::nextLevelBtn)
        .Doc("button that goes on to the next level");
}

// The time scale is left as it is: winning does not stop the game.
void WinPage::SetValues() {
    BindButton(nextLevelBtn.Get(), [] {
        if (LevelManager* levels = LevelManager::instance.Get()) levels->LoadNextLevel();
    });
}
