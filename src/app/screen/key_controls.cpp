/*
 * Maps keys to what a player would do by dragging or by pressing the page buttons.
 * ApplyKeyControls is meant to be called once per frame: it steers first, then handles at most one
 * page action, with pause keys ahead of confirm keys. The pages are looked up through the UI
 * manager at each call, so no state is kept here between frames.
 */
#include "app/screen/key_controls.h"

#include <vector>

#include "flow/game_manager.h"
#include "platform/core/world.h"
#include "platform/ui/ui_button.h"
#include "squad/slide.h"
#include "ui/hud_page.h"
#include "ui/lose_page.h"
#include "ui/menu_page.h"
#include "ui/pause_page.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"

namespace app {
namespace {

// A null page counts as closed, so callers can pass a look-up's result directly.
bool Open(const KT::UI::KT_Page* page) {
    return page && page->entity().activeInHierarchy();
}

eng::Button* FirstButton(const eng::Entity& page) {
    std::vector<eng::Button*> buttons;
    page.GetAllInChildren<eng::Button>(buttons);
    // The first usable button in the order of the look-up wins; hidden and disabled ones are
    // skipped.
    for (eng::Button* b : buttons)
        if (b->entity().activeInHierarchy() && b->IsInteractable()) return b;
    return nullptr;
}

void Steer(eng::World& world, float direction, double realSeconds) {
    const GameManager* gm = GameManager::instance.Get();
    // Steering needs a started game and running time, so held keys do nothing on a menu or while
    // time stands still.
    if (direction == 0 || !gm || !gm->gameStarted || world.time().timeScale <= 0) return;
    eng::Entity* rig = gm->mainPlayer.Get();
    // Scaled by the frame's real length, so the drag per second is the same at any frame rate: two
    // frames of 0.01 s move as far as one of 0.02 s.
    if (Slide* slide = rig ? rig->Get<Slide>() : nullptr)
        slide->DragBy(direction * kKeyDragPerSecond * float(realSeconds));
}

}  // namespace

bool PauseRun() {
    KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get();
    if (!ui) return false;
    PausePage* pause = ui->GetPageOfType<PausePage>();
    if (Open(ui->GetPageOfType<HUDPage>()) && pause) ui->OpenPage(pause);
    // Read back from the page instead of assumed, so the result is also true when the run was
    // already paused, and false when neither page is open.
    return Open(pause);
}

bool RunGoing() {
    const GameManager* gm = GameManager::instance.Get();
    KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get();
    return gm && gm->gameStarted && ui && Open(ui->GetPageOfType<HUDPage>());
}

void ApplyKeyControls(eng::World& world, double realSeconds) {
    const eng::Input& input = world.input();
    auto held = [&](const char* a, const char* b) { return input.KeyHeld(a) || input.KeyHeld(b); };
    auto pressed = [&](const char* a, const char* b) { return input.KeyPressed(a) || input.KeyPressed(b); };
    // Left and right held together give 1 - 1 = 0, which Steer ignores.
    Steer(world, (held("right", "d") ? 1.0f : 0.0f) - (held("left", "a") ? 1.0f : 0.0f), realSeconds);

    KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get();
    if (!ui) return;
    HUDPage* hud = ui->GetPageOfType<HUDPage>();
    PausePage* pause = ui->GetPageOfType<PausePage>();
    // What the pause and resume buttons do.
    if (pressed("escape", "p")) {
        if (Open(pause))
            ui->OpenPage(hud);
        else if (Open(hud))
            ui->OpenPage(pause);
        // Returns even if neither page was open, so a confirm key pressed in the same frame cannot
        // undo the pause.
        return;
    }
    if (!pressed("return", "space") && !input.KeyPressed("keypad enter")) return;
    if (Open(pause)) {
        ui->OpenPage(hud);  // resume
        return;
    }
    const KT::UI::KT_Page* pages[] = {ui->GetPageOfType<MenuPage>(), ui->GetPageOfType<WinPage>(),
                                      ui->GetPageOfType<LosePage>()};
    // Only the first open page gets the click. If it has no usable button, nothing is pressed and
    // the later pages are not tried.
    for (const KT::UI::KT_Page* page : pages)
        if (Open(page)) {
            if (eng::Button* button = FirstButton(page->entity())) button->Click();
            return;
        }
}

}  // namespace app
