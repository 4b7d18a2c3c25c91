/*
 * Keeps weak references to the pages, the meter, the track's objects and the scene's own enemies,
 * so that per-frame users need no walk over the world. Refresh rebuilds these lists when the
 * world's load count has changed and must run before the accessors mean anything. LiveEnemies then
 * filters the enemies afresh at each call.
 */
#include "app/play/scene_objects.h"

#include "enemies/enemy_base.h"
#include "flow/game_data.h"
#include "platform/core/world.h"
#include "powers/super_power_slider.h"
#include "track/hostage.h"
#include "track/shield_upgrade.h"
#include "track/trap.h"
#include "track/upgrade_gate.h"
#include "ui/lose_page.h"
#include "ui/menu_page.h"
#include "ui/win_page.h"
#include "weapons/gun_upgrade.h"

namespace app {
namespace {

template <class T>
eng::Ref<T> First(const eng::World& world) {
    return eng::Ref<T>(world.FindFirst<T>(true));
}

template <class T>
void Gather(const eng::World& world, SceneObjects::Kind kind, std::vector<SceneObjects::Thing>& out) {
    std::vector<T*> found;
    world.FindAll<T>(found, true);
    for (T* t : found) out.push_back({kind, eng::EntityRef(&t->entity()), eng::Ref<eng::Component>(t)});
}

}  // namespace

void SceneObjects::Refresh(const eng::World& world) {
    // loads_ starts at the largest 64-bit value, so the first call gathers. After that, calls
    // within one scene end here.
    if (world.sceneLoadCount() == loads_) return;
    loads_ = world.sceneLoadCount();
    menu_ = First<MenuPage>(world);
    win_ = First<WinPage>(world);
    lose_ = First<LosePage>(world);
    meter_ = First<SuperPower_Slider>(world);
    things_.clear();
    Gather<UpgradeGate>(world, Kind::Gate, things_);
    Gather<Hostage>(world, Kind::Hostage, things_);
    Gather<GunUpgrade>(world, Kind::Pickup, things_);
    Gather<ShieldUpgrade>(world, Kind::Pickup, things_);
    Gather<Trap>(world, Kind::Trap, things_);
    placed_.clear();
    std::vector<Enemy_Base*> enemies;
    // Spawned enemies are left out because LiveEnemies takes them from GameData's list.
    world.FindAll<Enemy_Base>(enemies);
    for (Enemy_Base* e : enemies)
        if (!e->Spawned()) placed_.emplace_back(e);
}

MenuPage* SceneObjects::menu() const {
    return menu_.Get();
}
WinPage* SceneObjects::win() const {
    return win_.Get();
}
LosePage* SceneObjects::lose() const {
    return lose_.Get();
}
SuperPower_Slider* SceneObjects::meter() const {
    return meter_.Get();
}

const std::vector<Enemy_Base*>& SceneObjects::LiveEnemies() {
    // The returned vector is reused and holds plain pointers, so use it before the next call and
    // before enemies can be destroyed. Spawned is tested again so that an enemy cannot be listed
    // from both sources.
    live_.clear();
    for (const eng::Ref<Enemy_Base>& ref : placed_)
        if (Enemy_Base* e = ref.Get(); e && !e->Spawned() && e->IsAlive() && e->entity().activeInHierarchy())
            live_.push_back(e);
    if (const GameData* data = GameData::instance.Get())
        for (const eng::Ref<Enemy_Base>& ref : data->allEnemies)
            if (Enemy_Base* e = ref.Get(); e && e->IsAlive()) live_.push_back(e);
    return live_;
}

}  // namespace app
