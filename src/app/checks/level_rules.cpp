/*
 * Checks that the objects of a level are wired to each other: pool tags to pools, level numbers to
 * scenes, gun templates to gun kinds, corners to turners, spawn points to their manager. Each rule
 * gathers components through the RuleContext, compares them and adds a finding per mismatch,
 * without changing the scene. Rules keep no state between them, so each gathers what it needs
 * again. Where copies made from templates matter, a rule searches the templates as well as the
 * scene.
 */
#include <algorithm>
#include <map>
#include <set>

#include "app/checks/content_rules.h"
#include "app/checks/rule_context.h"
#include "enemies/dynamic_spawn_point.h"
#include "enemies/enemy_sight.h"
#include "enemies/spawn_manager.h"
#include "enemies/spawner_base.h"
#include "enemies/static_spawn_point.h"
#include "flow/game_data.h"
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

// The name listed for the enum value, or its number when the list has none, so a finding can still
// name a value outside the enum.
std::string KindName(GunType kind) {
    for (const eng::EnumValue& v : eng::EnumNames<GunType>::Values())
        if (v.value == static_cast<int>(kind)) return v.name;
    return std::to_string(static_cast<int>(kind));
}

}  // namespace

// Works in two passes: first it collects the tags of every pool in the scene, then it looks up
// each tag a user asks for. The order matters, since a lookup made before all poolers were read
// would report pools that do exist.
void Pools(RuleContext& c) {
    std::set<std::string> pooled;
    for (ObjectPooler* pooler : c.InScene<ObjectPooler>())
        for (const ObjectPooler::Pool& pool : pooler->pools) {
            if (!pool.prefab.Get()) c.Add(&pooler->entity(), "the pool \"" + pool.tag + "\" has no template");
            // insert fails on a tag already present, so the second and later pools of a tag are
            // reported and the first is not. The set spans all poolers, so two poolers sharing a
            // tag are caught too.
            if (!pooled.insert(pool.tag).second)
                c.Add(&pooler->entity(), "two pools share the tag \"" + pool.tag + "\"");
        }
    // An empty tag gets its own message and is never looked up, even if some pool has an empty tag
    // as well.
    auto need = [&](const std::string& tag, const eng::Entity& user, const std::string& role) {
        if (tag.empty()) {
            c.Add(&user, role + " names no pool tag");
        } else if (!pooled.count(tag)) {
            c.Add(&user, "no pool for the tag \"" + tag + "\" that " + role + " uses");
        }
    };
    for (Gun_Base* gun : c.AllOf<Gun_Base>()) need(gun->bulletTag, gun->entity(), "the gun");
    for (GunUpgrade* up : c.AllOf<GunUpgrade>()) need(up->bulletString, up->entity(), "the upgrade pickup");
    // The formation is checked against a fixed tag rather than one of its fields, so renaming the
    // follower pool in a scene brings up this finding.
    for (Formation* f : c.InScene<Formation>()) need("Follower", f->entity(), "the formation");
    // Templates are searched as well, so a spawner is checked before any copy of it is in the
    // scene.
    for (Spawner_Base* s : c.AllOf<Spawner_Base>()) {
        if (s->otherPrefabs.empty()) c.Add(&s->entity(), "the spawner names no enemy pool");
        for (const std::string& tag : s->otherPrefabs) need(tag, s->entity(), "the spawner");
    }
}

void Sight(RuleContext& c) {
    const std::vector<EnemySight*> sights = c.InScene<EnemySight>();
    if (sights.size() == 1) return;
    if (sights.empty()) {
        c.Add(nullptr, "no enemy sight volume (a level needs exactly one)");
        return;
    }
    // With several volumes each one gets a finding, so every candidate for removal can be located.
    for (EnemySight* s : sights)
        c.Add(&s->entity(),
              std::to_string(sights.size()) + " enemy sight volumes (a level needs exactly one)");
}

void Levels(RuleContext& c) {
    const std::vector<LevelManager*> managers = c.InScene<LevelManager>();
    if (managers.empty()) {
        c.Add(nullptr, "no level manager");
        return;
    }
    for (LevelManager* m : managers) {
        if (m->levelsCount < 1) c.Add(&m->entity(), "the level count is " + std::to_string(m->levelsCount));
        // Levels are numbered from 1 up to and including the count. With a count below 1 the loop
        // does not run, and the finding above is the only one for that manager.
        for (int level = 1; level <= m->levelsCount; ++level) {
            const std::string name = m->LevelSceneName(level);
            if (c.settings().ScenePath(name).empty())
                c.Add(&m->entity(), "level " + std::to_string(level) + " of " +
                                        std::to_string(m->levelsCount) + " (\"" + name +
                                        "\") is not in the build list");
        }
    }
}

// A missing page has no object to point at, so the finding is about the scene as a whole. Inactive
// pages count as present.
template <class Page>
void NeedPage(RuleContext& c, const char* name) {
    if (c.InScene<Page>().empty()) c.Add(nullptr, std::string("no ") + name);
}

void Pages(RuleContext& c) {
    if (c.InScene<KT::UI::UI_Manager>().empty()) c.Add(nullptr, "no UI manager");
    NeedPage<MenuPage>(c, "menu page");
    NeedPage<HUDPage>(c, "heads-up page");
    NeedPage<PausePage>(c, "pause page");
    NeedPage<WinPage>(c, "win page");
    NeedPage<LosePage>(c, "lose page");
    NeedPage<LoadingPage>(c, "loading page");
    NeedPage<SuperPower_Slider>(c, "super-power meter");
}

void Guns(RuleContext& c) {
    for (GameData* data : c.InScene<GameData>()) {
        // Maps a gun kind to the path of the first template that has it. It starts empty for each
        // GameData, so the same kind in two of them is no clash.
        std::map<int, std::string> kinds;
        for (const eng::EntityRef& ref : data->gunsPrefabs) {
            const eng::Entity* gunTemplate = ref.Get();
            if (!gunTemplate) {
                c.Add(&data->entity(), "a gun template is missing");
                continue;
            }
            std::vector<Gun_Base*> guns;
            gunTemplate->GetAllInChildren<Gun_Base>(guns, true);
            // Also guards the guns[0] reads below: a template with no gun, or with several, is
            // left out of the duplicate check.
            if (guns.size() != 1) {
                c.Add(gunTemplate, "the gun template has " + std::to_string(guns.size()) +
                                       " gun components (it needs one)");
                continue;
            }
            const std::string kind = KindName(guns[0]->gunType);
            // emplace keeps the existing entry when the kind is taken, so at->second is the path
            // of the earlier template, which the message names.
            auto [at, fresh] = kinds.emplace(static_cast<int>(guns[0]->gunType), PathOf(*gunTemplate));
            if (!fresh) c.Add(gunTemplate, "gun kind " + kind + " again (also " + at->second + ")");
        }
    }
}

// WalkTrack stops without a finding of its own at a corner that lacks a turner or waypoint, and
// relies on this rule to report it.
void Turners(RuleContext& c) {
    for (RotateInTurn* turner : c.AllOf<RotateInTurn>())
        if (!turner->waypoint.Get()) c.Add(&turner->entity(), "the turner has no waypoint");
    for (Turn* corner : c.AllOf<Turn>())
        if (!corner->turner.Get()) c.Add(&corner->entity(), "the corner has no turner");
}

void SpawnPoints(RuleContext& c) {
    // Matched by object identity, not by name. An empty slot in a manager's list adds a null,
    // which matches no spawn point.
    std::set<const StaticSpawnPoint*> listed;
    for (SpawnManager* m : c.InScene<SpawnManager>())
        for (const eng::Ref<StaticSpawnPoint>& p : m->staticSpawners) listed.insert(p.Get());
    for (StaticSpawnPoint* p : c.InScene<StaticSpawnPoint>())
        if (!listed.count(p))
            c.Add(&p->entity(), "no spawn manager lists this static spawn point: it never runs");
}

// Spawners of one point run together, and a pool hands its copies out in turn whether they
// are still fighting or not: a pool must hold what the limited spawners of any one point
// may have out at once.
void PoolSizes(RuleContext& c) {
    // emplace keeps the first pool of a repeated tag; the repeat itself is reported by Pools.
    std::map<std::string, std::pair<int, const ObjectPooler*>> sizes;
    for (ObjectPooler* pooler : c.InScene<ObjectPooler>())
        for (const ObjectPooler::Pool& pool : pooler->pools)
            sizes.emplace(pool.tag, std::make_pair(pool.size, pooler));
    struct Need {
        int count = 0;
        const eng::Entity* point = nullptr;
    };
    // The largest need found for each tag at any one point. Needs of different points are not
    // added: 13 at one point and 6 at another ask for 13, not 19.
    std::map<std::string, Need> worst;
    auto point = [&](const eng::Entity& where, const std::vector<eng::Ref<Spawner_Base>>& spawners) {
        std::map<std::string, int> need;
        std::set<const Spawner_Base*> seen;
        for (const eng::Ref<Spawner_Base>& ref : spawners) {
            const Spawner_Base* s = ref.Get();
            // Spawners without a limit have no number to compare, and a spawner listed twice at a
            // point counts once.
            if (!s || !s->hasLimit || !seen.insert(s).second) continue;
            // The set makes a tag repeated within one spawner count once. Each tag is charged the
            // spawner's full limit, as if all its enemies came from that pool: limits of 5 and 8
            // on one tag need 13, so a pool of 10 is reported.
            std::set<std::string> tags(s->otherPrefabs.begin(), s->otherPrefabs.end());
            for (const std::string& tag : tags) need[tag] += std::max(0, s->spawnLimit);
        }
        for (const auto& [tag, n] : need)
            if (n > worst[tag].count) worst[tag] = {n, &where};
    };
    for (StaticSpawnPoint* p : c.InScene<StaticSpawnPoint>()) point(p->entity(), p->spawners);
    for (DynamicSpawnPoint* p : c.InScene<DynamicSpawnPoint>()) point(p->entity(), p->spawners);
    for (const auto& [tag, need] : worst) {
        auto it = sizes.find(tag);
        // A tag without a pool is left to Pools.
        if (it == sizes.end() || it->second.first >= need.count) continue;
        c.Add(&it->second.second->entity(),
              "the pool \"" + tag + "\" holds " + std::to_string(it->second.first) + " but the spawners of " +
                  PathOf(*need.point) + " may have " + std::to_string(need.count) + " out at once");
    }
}

}  // namespace app
