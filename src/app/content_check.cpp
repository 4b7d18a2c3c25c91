/*
 * Checks that a loaded scene has the parts and links the game looks for, and returns what it finds
 * as a list of problems. CheckScene makes a Checker, whose Run goes through the checks one after
 * another; they share the world, the settings and the growing list, and a problem in one does not
 * keep the next from running. Things that must stand in the scene are sought among its own
 * objects, while guns, pickups, spawners and corners are sought in the templates too, since copies
 * of those can enter the scene later.
 */
#include "app/content_check.h"

#include <map>
#include <set>

#include "enemies/enemy_sight.h"
#include "enemies/spawner_base.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/object_pooler.h"
#include "platform/core/field_traits.h"
#include "platform/core/world.h"
#include "platform/scene/project_settings.h"
#include "powers/super_power_slider.h"
#include "squad/formation.h"
#include "squad/rotate_in_turn.h"
#include "squad/turn.h"
#include "ui/hud_page.h"
#include "ui/loading_page.h"
#include "ui/lose_page.h"
#include "ui/menu_page.h"
#include "ui/pause_page.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"
#include "weapons/gun_base.h"
#include "weapons/gun_upgrade.h"

namespace app {
namespace {

// A value without a name is given as its number, so the message still tells which one it was.
std::string KindName(GunType kind) {
    for (const eng::EnumValue& v : eng::EnumNames<GunType>::Values())
        if (v.value == static_cast<int>(kind)) return v.name;
    return std::to_string(static_cast<int>(kind));
}

// Climbs to the root and puts each parent's name in front: Barrel under Gun under Player gives
// "Player/Gun/Barrel". The topmost entity decides the "template " prefix, so a part deep inside a
// template gets it too.
std::string PathOf(const eng::Entity& e) {
    std::string path = e.name();
    const eng::Entity* top = &e;
    for (const eng::Entity* p = e.parent(); p; p = p->parent()) {
        path = p->name() + "/" + path;
        top = p;
    }
    return top->isTemplate() ? "template " + path : path;
}

// What the scene itself holds, active or not (templates are copied into it on demand).
template <class T>
std::vector<T*> InScene(const eng::World& world) {
    std::vector<T*> out;
    for (eng::Entity* root : world.roots()) root->GetAllInChildren<T>(out, true);
    return out;
}

// The same and what its templates hold.
template <class T>
std::vector<T*> AllOf(const eng::World& world) {
    std::vector<T*> out = InScene<T>(world);
    for (eng::Entity* root : world.templates()) root->GetAllInChildren<T>(out, true);
    return out;
}

// Holds references to the world and the settings, so both must outlive it; CheckScene uses it
// within a single expression.
class Checker {
  public:
    Checker(const eng::World& world, const eng::ProjectSettings& settings)
        : world_(world), settings_(settings) {}

    std::vector<ContentProblem> Run() {
        // A scene without a game manager is not held to these rules; it gives the same empty list
        // as a scene without problems.
        if (InScene<GameManager>(world_).empty()) return {};
        Pools();
        Sight();
        Levels();
        Pages();
        Guns();
        Turners();
        // A member is not moved by a plain return, hence the explicit move. It takes the list out
        // of the object, so a Checker serves for one run.
        return std::move(problems_);
    }

  private:
    // A null `where` leaves the path empty; the checks pass it when the thing is absent and there
    // is no object to point at.
    void Add(const eng::Entity* where, std::string what) {
        problems_.push_back({where ? PathOf(*where) : std::string(), std::move(what)});
    }

    void Pools() {
        // Filled from the poolers before any user is looked at, so the order of objects in the
        // scene does not matter. A pool without a template still enters its tag, and its users are
        // then not reported on top of it.
        std::set<std::string> pooled;
        for (ObjectPooler* pooler : InScene<ObjectPooler>(world_))
            for (const ObjectPooler::Pool& pool : pooler->pools) {
                if (!pool.prefab.Get())
                    Add(&pooler->entity(), "the pool \"" + pool.tag + "\" has no template");
                // The set spans the poolers, so a tag shared by two of them is found as well. The
                // first use is not reported: three pools with one tag give two problems.
                if (!pooled.insert(pool.tag).second)
                    Add(&pooler->entity(), "two pools share the tag \"" + pool.tag + "\"");
            }
        auto need = [&](const std::string& tag, const eng::Entity& user, const std::string& role) {
            if (tag.empty()) {
                Add(&user, role + " names no pool tag");
            } else if (!pooled.count(tag)) {
                Add(&user, "no pool for the tag \"" + tag + "\" that " + role + " uses");
            }
        };
        for (Gun_Base* gun : AllOf<Gun_Base>(world_)) need(gun->bulletTag, gun->entity(), "the gun");
        for (GunUpgrade* up : AllOf<GunUpgrade>(world_))
            need(up->bulletString, up->entity(), "the upgrade pickup");
        // The formation has no tag field to read here; the pool it needs is the fixed tag
        // "Follower".
        for (Formation* f : InScene<Formation>(world_)) need("Follower", f->entity(), "the formation");
        for (Spawner_Base* s : AllOf<Spawner_Base>(world_)) {
            // An empty list would pass the loop below without a word, so it is reported on its
            // own.
            if (s->otherPrefabs.empty()) Add(&s->entity(), "the spawner names no enemy pool");
            for (const std::string& tag : s->otherPrefabs) need(tag, s->entity(), "the spawner");
        }
    }

    void Sight() {
        const std::vector<EnemySight*> sights = InScene<EnemySight>(world_);
        if (sights.size() == 1) return;
        if (sights.empty()) {
            Add(nullptr, "no enemy sight volume (a level needs exactly one)");
            return;
        }
        // Reports each volume and not just the surplus, since nothing tells which one is meant to
        // stay: two volumes give two problems, both with the count 2.
        for (EnemySight* s : sights)
            Add(&s->entity(),
                std::to_string(sights.size()) + " enemy sight volumes (a level needs exactly one)");
    }

    void Levels() {
        const std::vector<LevelManager*> managers = InScene<LevelManager>(world_);
        if (managers.empty()) {
            Add(nullptr, "no level manager");
            return;
        }
        for (LevelManager* m : managers) {
            // With a count below 1 the loop below does not run, so this is the one report such a
            // manager gets.
            if (m->levelsCount < 1) Add(&m->entity(), "the level count is " + std::to_string(m->levelsCount));
            // Levels are numbered from 1 and the count is included: a count of 3 looks up levels
            // 1, 2 and 3.
            for (int level = 1; level <= m->levelsCount; ++level) {
                const std::string name = m->LevelSceneName(level);
                if (settings_.ScenePath(name).empty())
                    Add(&m->entity(), "level " + std::to_string(level) + " of " +
                                          std::to_string(m->levelsCount) + " (\"" + name +
                                          "\") is not in the build list");
            }
        }
    }

    template <class Page>
    void NeedPage(const char* name) {
        if (InScene<Page>(world_).empty()) Add(nullptr, std::string("no ") + name);
    }

    void Pages() {
        if (InScene<KT::UI::UI_Manager>(world_).empty()) Add(nullptr, "no UI manager");
        NeedPage<MenuPage>("menu page");
        NeedPage<HUDPage>("heads-up page");
        NeedPage<PausePage>("pause page");
        NeedPage<WinPage>("win page");
        NeedPage<LosePage>("lose page");
        NeedPage<LoadingPage>("loading page");
        NeedPage<SuperPower_Slider>("super-power meter");
    }

    void Guns() {
        for (GameData* data : InScene<GameData>(world_)) {
            // Made anew for each GameData, so a kind may occur again in another one. It maps the
            // kind to the path of the first template that has it.
            std::map<int, std::string> kinds;
            for (const eng::EntityRef& ref : data->gunsPrefabs) {
                const eng::Entity* gunTemplate = ref.Get();
                if (!gunTemplate) {
                    Add(&data->entity(), "a gun template is missing");
                    continue;
                }
                std::vector<Gun_Base*> guns;
                gunTemplate->GetAllInChildren<Gun_Base>(guns, true);
                // The kind is read from guns[0] below, so none must stop here, and with two or
                // more it would be unclear which one counts.
                if (guns.size() != 1) {
                    Add(gunTemplate, "the gun template has " + std::to_string(guns.size()) +
                                         " gun components (it needs one)");
                    continue;
                }
                const std::string kind = KindName(guns[0]->gunType);
                // emplace leaves an existing entry alone, so for a repeated kind `at` is the first
                // template and the message names both places.
                auto [at, fresh] = kinds.emplace(static_cast<int>(guns[0]->gunType), PathOf(*gunTemplate));
                if (!fresh) Add(gunTemplate, "gun kind " + kind + " again (also " + at->second + ")");
            }
        }
    }

    void Turners() {
        for (RotateInTurn* turner : AllOf<RotateInTurn>(world_))
            if (!turner->waypoint.Get()) Add(&turner->entity(), "the turner has no waypoint");
        for (Turn* corner : AllOf<Turn>(world_))
            if (!corner->turner.Get()) Add(&corner->entity(), "the corner has no turner");
    }

    const eng::World& world_;
    const eng::ProjectSettings& settings_;
    std::vector<ContentProblem> problems_;
};

}  // namespace

std::vector<ContentProblem> CheckScene(const eng::World& world, const eng::ProjectSettings& settings) {
    return Checker(world, settings).Run();
}

}  // namespace app
