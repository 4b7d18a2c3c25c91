/*
 * Opening the menu freezes game time, writes the stored level into the label and binds the start
 * button, whose click starts the run and then switches to the HUD page.
 */
#include "ui/menu_page.h"

#include <string>

#include "flow/game_manager.h"
#include "flow/save_or_load_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"

void MenuPage::Describe(eng::TypeBuilder<MenuPage>& t) {
    t.Base<KT::UI::KT_Page>()
        .Field("startButton", &MenuPage::startButton)
        .Doc("button that starts the run")
        .Field("currentLevel", &MenuPage::currentLevel)
        .Doc("label showing the stored level");
}

void MenuPage::SetValues() {
    world().time().timeScale = 0;
    if (eng::TextLabel* label = currentLevel.Get()) {
        SaveOrLoadManager* store = SaveOrLoadManager::instance.Get();
        // Without a store the label reads "Level: -1".
        label->text = "Level: " + std::to_string(store ? store->CurrentLevel() : -1);
    }
    BindButton(startButton.Get(), [] {
        // Each manager is looked up at the click, and a missing one skips only its own step.
        if (GameManager* game = GameManager::instance.Get()) game->startgame();
        if (auto* ui = KT::UI::UI_Manager::instance.Get()) ui->OpenPage(ui->GetPageOfType<HUDPage>());
    });
}
