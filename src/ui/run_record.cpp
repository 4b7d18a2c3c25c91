#include "ui/run_record.h"

#include <algorithm>

#include "enemies/enemy_base.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/save_or_load_manager.h"
#include "platform/core/world.h"
#include "ui/lose_page.h"
#include "ui/win_page.h"

eng::Ref<RunRecord> RunRecord::instance;

void RunRecord::Describe(eng::TypeBuilder<RunRecord>& t) {
    t.Property("seconds", &RunRecord::Seconds)
        .Property("kills", &RunRecord::Kills)
        .Property("largestSquad", &RunRecord::LargestSquad)
        .Property("level", &RunRecord::Level);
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
        level_ = store ? store->CurrentLevel() : 0;
    }
    const WinPage* win = world().FindFirst<WinPage>();
    const LosePage* lose = world().FindFirst<LosePage>();
    if (win || lose) {  // only an open page is active
        finished_ = true;
        return;
    }
    seconds_ += world().time().deltaTime;
    if (GameData* data = GameData::instance.Get())
        largestSquad_ = std::max(largestSquad_, int(data->allPlayers.size()));
    // A kill is an enemy alive on the last frame and dead on this one; one removed from the
    // scene without dying is not.
    for (const eng::Ref<Enemy_Base>& ref : aliveLastFrame_)
        if (const Enemy_Base* enemy = ref.Get(); enemy && !enemy->isAlive) ++kills_;
    std::vector<Enemy_Base*> enemies;
    world().FindAll(enemies);
    aliveLastFrame_.clear();
    for (const Enemy_Base* enemy : enemies)
        if (enemy->isAlive) aliveLastFrame_.emplace_back(enemy);
}
