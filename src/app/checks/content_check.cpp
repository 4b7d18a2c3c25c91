#include "app/checks/content_check.h"

#include <map>
#include <set>

#include <algorithm>
#include <cmath>

#include "app/checks/track_walk.h"
#include "enemies/dynamic_spawn_point.h"
#include "enemies/enemy_sight.h"
#include "enemies/skinned_mesh_renderer.h"
#include "enemies/spawn_manager.h"
#include "enemies/spawner_base.h"
#include "enemies/static_spawn_point.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/object_pooler.h"
#include "platform/base/mathx.h"
#include "platform/core/camera.h"
#include "platform/core/field_traits.h"
#include "platform/core/world.h"
#include "platform/presentation/mesh_renderer.h"
#include "platform/presentation/virtual_camera.h"
#include "platform/scene/project_settings.h"
#include "powers/super_power_slider.h"
#include "squad/formation.h"
#include "squad/rotate_in_turn.h"
#include "squad/slide.h"
#include "squad/turn.h"
#include "track/end_point.h"
#include "track/shield_upgrade.h"
#include "track/upgrade_gate.h"
#include "ui/hud_page.h"
#include "ui/loading_page.h"
#include "ui/lose_page.h"
#include "ui/menu_page.h"
#include "ui/pause_page.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"
#include "weapons/gun_base.h"
#include "weapons/gun_data.h"
#include "weapons/gun_upgrade.h"

namespace app {
namespace {

std::string KindName(GunType kind) {
    for (const eng::EnumValue& v : eng::EnumNames<GunType>::Values())
        if (v.value == static_cast<int>(kind)) return v.name;
    return std::to_string(static_cast<int>(kind));
}

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 100) / 100);
    return buf;
}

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

class Checker {
  public:
    Checker(const eng::World& world, const eng::ProjectSettings& settings)
        : world_(world), settings_(settings) {}

    std::vector<ContentProblem> Run() {
        if (InScene<GameManager>(world_).empty()) return {};
        Pools();
        Sight();
        Levels();
        Pages();
        Guns();
        Turners();
        SpawnPoints();
        PoolSizes();
        TrackGeometry();
        return std::move(problems_);
    }

  private:
    void Add(const eng::Entity* where, std::string what) {
        problems_.push_back({where ? PathOf(*where) : std::string(), std::move(what)});
    }

    void Pools() {
        std::set<std::string> pooled;
        for (ObjectPooler* pooler : InScene<ObjectPooler>(world_))
            for (const ObjectPooler::Pool& pool : pooler->pools) {
                if (!pool.prefab.Get())
                    Add(&pooler->entity(), "the pool \"" + pool.tag + "\" has no template");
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
        for (Formation* f : InScene<Formation>(world_)) need("Follower", f->entity(), "the formation");
        for (Spawner_Base* s : AllOf<Spawner_Base>(world_)) {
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
            if (m->levelsCount < 1) Add(&m->entity(), "the level count is " + std::to_string(m->levelsCount));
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
            std::map<int, std::string> kinds;
            for (const eng::EntityRef& ref : data->gunsPrefabs) {
                const eng::Entity* gunTemplate = ref.Get();
                if (!gunTemplate) {
                    Add(&data->entity(), "a gun template is missing");
                    continue;
                }
                std::vector<Gun_Base*> guns;
                gunTemplate->GetAllInChildren<Gun_Base>(guns, true);
                if (guns.size() != 1) {
                    Add(gunTemplate, "the gun template has " + std::to_string(guns.size()) +
                                         " gun components (it needs one)");
                    continue;
                }
                const std::string kind = KindName(guns[0]->gunType);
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

    void SpawnPoints() {
        std::set<const StaticSpawnPoint*> listed;
        for (SpawnManager* m : InScene<SpawnManager>(world_))
            for (const eng::Ref<StaticSpawnPoint>& p : m->staticSpawners) listed.insert(p.Get());
        for (StaticSpawnPoint* p : InScene<StaticSpawnPoint>(world_))
            if (!listed.count(p))
                Add(&p->entity(), "no spawn manager lists this static spawn point: it never runs");
    }

    // Spawners of one point run together, and a pool hands its copies out in turn whether they
    // are still fighting or not: a pool must hold what the limited spawners of any one point
    // may have out at once.
    void PoolSizes() {
        std::map<std::string, std::pair<int, const ObjectPooler*>> sizes;
        for (ObjectPooler* pooler : InScene<ObjectPooler>(world_))
            for (const ObjectPooler::Pool& pool : pooler->pools)
                sizes.emplace(pool.tag, std::make_pair(pool.size, pooler));
        struct Need {
            int count = 0;
            const eng::Entity* point = nullptr;
        };
        std::map<std::string, Need> worst;
        auto point = [&](const eng::Entity& where, const std::vector<eng::Ref<Spawner_Base>>& spawners) {
            std::map<std::string, int> need;
            std::set<const Spawner_Base*> seen;
            for (const eng::Ref<Spawner_Base>& ref : spawners) {
                const Spawner_Base* s = ref.Get();
                if (!s || !s->hasLimit || !seen.insert(s).second) continue;
                std::set<std::string> tags(s->otherPrefabs.begin(), s->otherPrefabs.end());
                for (const std::string& tag : tags) need[tag] += std::max(0, s->spawnLimit);
            }
            for (const auto& [tag, n] : need)
                if (n > worst[tag].count) worst[tag] = {n, &where};
        };
        for (StaticSpawnPoint* p : InScene<StaticSpawnPoint>(world_)) point(p->entity(), p->spawners);
        for (DynamicSpawnPoint* p : InScene<DynamicSpawnPoint>(world_)) point(p->entity(), p->spawners);
        for (const auto& [tag, need] : worst) {
            auto it = sizes.find(tag);
            if (it == sizes.end() || it->second.first >= need.count) continue;
            Add(&it->second.second->entity(), "the pool \"" + tag + "\" holds " +
                                                  std::to_string(it->second.first) + " but the spawners of " +
                                                  PathOf(*need.point) + " may have " +
                                                  std::to_string(need.count) + " out at once");
        }
    }

    void TrackGeometry() {
        const TrackWalk walk = WalkTrack(world_);
        if (walk.straights.empty()) return;
        for (const TrackProblem& p : walk.problems) Add(p.where, p.what);
        auto reach = [&](const eng::Entity& e, const char* what) {
            // The straight it stands on: the nearest one whose stretch it lies in.
            const WorldBox box = BoundsOf(e);
            const Straight* on = nullptr;
            float best = 0, l0 = 0, l1 = 0;
            for (const Straight& s : walk.straights) {
                float a0, a1, c0, c1;
                s.Extent(box, a0, a1, c0, c1);
                if (a1 < s.start || a0 > s.end) continue;
                const float away = std::max({0.0f, c0 - s.hi, s.lo - c1});
                if (!on || away < best) {
                    on = &s;
                    best = away;
                    l0 = c0;
                    l1 = c1;
                }
            }
            if (on && best > 0)
                Add(&e, std::string(what) + " spans offsets " + Num(l0) + " to " + Num(l1) +
                            " of its straight, outside the steering limits " + Num(on->lo) + " to " +
                            Num(on->hi) + ": the squad can never reach it");
        };
        for (UpgradeGate* g : InScene<UpgradeGate>(world_)) reach(g->entity(), "the gate");
        for (GunUpgrade* p : InScene<GunUpgrade>(world_)) reach(p->entity(), "the pickup");
        for (GunData* p : InScene<GunData>(world_)) reach(p->entity(), "the pickup");
        for (ShieldUpgrade* p : InScene<ShieldUpgrade>(world_)) reach(p->entity(), "the pickup");
        Sightlines(walk);
    }

    // The cameras the rig carries ride every straight, at every offset it can steer to; the
    // others stay where the scene puts them. An object drawn on screen that none of them ever
    // has in view is wasted, or misplaced.
    void Sightlines(const TrackWalk& walk) {
        std::vector<Slide*> slides;
        world_.FindAll<Slide>(slides, true);
        const eng::Transform& rig = slides.front()->entity().transform();
        struct View {
            eng::Vec3 position;
            eng::Quat rotation;
            float fov, far;
        };
        std::vector<View> fixed, carried;  // carried: relative to the rig
        auto look = [&](const eng::Entity& e, float fov, float far) {
            const eng::Transform& t = e.transform();
            if (e.transform().IsChildOf(rig)) {
                const eng::Quat unturn = glm::inverse(rig.rotation());
                carried.push_back(
                    {unturn * (t.position() - rig.position()), unturn * t.rotation(), fov, far});
            } else {
                fixed.push_back({t.position(), t.rotation(), fov, far});
            }
        };
        for (eng::VirtualCamera* v : InScene<eng::VirtualCamera>(world_))
            look(v->entity(), v->lens.fieldOfView, v->lens.farClipPlane);
        for (eng::Camera* c : InScene<eng::Camera>(world_))
            look(c->entity(), c->fieldOfView, c->farClipPlane);
        if (fixed.empty() && carried.empty()) return;
        const float aspect = settings_.screen.y > 0 ? settings_.screen.x / settings_.screen.y : 1;
        // Samples of the rig's pose along the track, up to the finish line.
        float finish = 0;
        bool hasFinish = false;
        std::vector<EndPoint*> ends = InScene<EndPoint>(world_);
        std::vector<View> views = fixed;
        for (const Straight& s : walk.straights) {
            float end = s.end;
            if (end > 1e6f) {
                end = s.start + 300;
                for (EndPoint* e : ends) {
                    const float at = s.Along(e->transform().position());
                    if (at > s.start && (!hasFinish || at < finish)) {
                        finish = at;
                        hasFinish = true;
                    }
                }
                if (hasFinish) end = finish;
            }
            // The rig's heading, from its right (a rig may run against its heading).
            const eng::Vec3 facing(-s.side.z, 0, s.side.x);
            const float yaw = glm::degrees(std::atan2(facing.x, facing.z));
            const eng::Quat heading = eng::QuatFromEuler(eng::Vec3(0, yaw, 0));
            for (float a = s.start; a <= end + 1e-3f; a += 2)
                for (float l : {s.lo, 0.0f, s.hi}) {
                    const eng::Vec3 at = s.centre + s.direction * a + s.side * l;
                    for (const View& v : carried)
                        views.push_back({at + heading * v.position, heading * v.rotation, v.fov, v.far});
                }
        }
        auto seen = [&](const WorldBox& box) {
            for (const View& v : views) {
                const eng::Quat unturn = glm::inverse(v.rotation);
                // Generous margins: the cameras' aim and follow settings turn them somewhat.
                const float tanV = std::tan(glm::radians(std::min(170.0f, v.fov + 20) * 0.5f));
                const float tanH = tanV * aspect + 0.4f;
                for (int corner = 0; corner < 8; ++corner) {
                    const eng::Vec3 p((corner & 1) ? box.max.x : box.min.x,
                                      (corner & 2) ? box.max.y : box.min.y,
                                      (corner & 4) ? box.max.z : box.min.z);
                    const eng::Vec3 local = unturn * (p - v.position);
                    if (local.z <= 0 || local.z > v.far) continue;
                    if (std::fabs(local.x) <= local.z * tanH && std::fabs(local.y) <= local.z * tanV)
                        return true;
                }
            }
            return false;
        };
        auto check = [&](const eng::Entity& e, const WorldBox& box) {
            if (!e.activeInHierarchy() || e.transform().IsChildOf(rig)) return;
            if (!seen(box)) Add(&e, "no camera ever has this object in view");
        };
        for (eng::MeshRenderer* r : InScene<eng::MeshRenderer>(world_)) {
            const eng::Transform& t = r->entity().transform();
            WorldBox box;
            box.min = box.max = t.TransformPoint(r->center);
            for (int corner = 0; corner < 8; ++corner) {
                const eng::Vec3 sign((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
                const eng::Vec3 p = t.TransformPoint(r->center + sign * r->size * 0.5f);
                box.min = glm::min(box.min, p);
                box.max = glm::max(box.max, p);
            }
            check(r->entity(), box);
        }
        for (SkinnedMeshRenderer* r : InScene<SkinnedMeshRenderer>(world_))
            check(r->entity(), BoundsOf(r->entity()));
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
