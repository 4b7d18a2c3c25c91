/*
 * Once per late frame the run's figures are brought up to date, from the first frame on which the
 * game has started until a win or lose page is open. The first such frame also stores the level
 * and the enemies placed in the scene. Kills come from comparing two frames: the enemies alive on
 * the last one are checked, then the list is rebuilt.
 */
#include "ui/run_record.h"

#include <algorithm>

#include "enemies/enemy_base.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/save_or_load_manager.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "ui/lose_page.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"

eng::Ref<RunRecord> RunRecord::instance;

void RunRecord::Describe(eng::TypeBuilder<RunRecord>& t) {
    t.Property("seconds", &RunRecord::Seconds)
        .Doc("game seconds since the start of the run")
        .Property("kills", &RunRecord::Kills)
        .Doc("enemies killed in the run")
        .Property("largestSquad", &RunRecord::LargestSquad)
        .Doc("largest the squad has been in the run")
        .Property("level", &RunRecord::Level)
        .Doc("level played; 0 before the run starts");
}

void RunRecord::OnCreate() {
    instance = this;
}

void RunRecord::OnLateFrame() {
    GameManager* game = GameManager::instance.Get();
    if (finished_ || !game || !game->gameStarted) return;
    if (!started_) {
        started_ = true;
        SaveOrLoadManager* store = SaveOrLoadManager::instance.Get();
        // Read once, so a change of the stored level during the run doesn't alter the figure.
        level_ = store ? store->CurrentLevel() : 0;
        std::vector<Enemy_Base*> enemies;
        world().FindAll(enemies);
        for (Enemy_Base* e : enemies)
            if (e->IsAlive() && !e->Spawned()) placed_.emplace_back(e);
    }
    const KT::UI::UI_Manager* ui = KT::UI::UI_Manager::instance.Get();
    auto open = [](const eng::Component* page) { return page && page->entity().activeInHierarchy(); };
    // Comes before the counting, so the time of the frame that finds the page open is not added.
    if (ui && (open(ui->GetPageOfType<WinPage>()) || open(ui->GetPageOfType<LosePage>()))) {
        finished_ = true;
        return;
    }
    seconds_ += world().time().deltaTime;
    GameData* data = GameData::instance.Get();
    if (!data) return;
    largestSquad_ = std::max(largestSquad_, int(data->allPlayers.size()));
    // A kill is an enemy alive on the last frame and dead on this one; one removed from the
    // scene without dying is not.
    for (const eng::Ref<Enemy_Base>& ref : aliveLastFrame_)
        if (const Enemy_Base* enemy = ref.Get(); enemy && !enemy->isAlive) ++kills_;
    // Only living enemies go back in, so a death is counted once.
    aliveLastFrame_.clear();
    for (const eng::Ref<Enemy_Base>& ref : data->allEnemies)
        if (const Enemy_Base* enemy = ref.Get(); enemy && enemy->isAlive) aliveLastFrame_.push_back(ref);
    // Enemies marked as spawned are skipped here because the registry loop covers them; listed
    // twice, one death would count as two.
    for (const eng::Ref<Enemy_Base>& ref : placed_)
        if (const Enemy_Base* enemy = ref.Get(); enemy && enemy->isAlive && !enemy->Spawned())
            aliveLastFrame_.push_back(ref);
}
