// A gate's burst of spawns: a squad of 100 multiplied by 3 (198 followers from the pool in one
// frame, each rebuilding the formation) must cost under a fifth of a 60 fps frame, 3.3 ms. The
// points that result are checked against the circle rule before a time counts. Also the way
// back: a gate dividing the same squad by 3 (198 deaths, each rebuilding).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/object_pooler.h"
#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/physics/collider.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/ik_rig.h"
#include "squad/animation_manager.h"
#include "squad/follower.h"
#include "squad/formation.h"
#include "squad/slide.h"
#include "weapons/normal_gun.h"

namespace {

constexpr int kSquad = 100;
constexpr int kFactor = 3;
constexpr int kSpawns = (kSquad - 1) * (kFactor - 1);  // the Multiple gate's count
constexpr int kPool = kSquad + kSpawns + 8;
constexpr double kFrame = 1.0 / 60;
constexpr int kSquadLayer = 11;
constexpr int kSettleFrames = 120;

// A level as the game builds it: registry with five gun templates, formation, pools, rig and
// leader, and a squad of kSquad running.
struct Level {
    eng::LogCapture quiet;  // the game manager reports the save store it lacks
    eng::World world;
    GameData* data = nullptr;
    Formation* formation = nullptr;
    GameManager* gm = nullptr;

    Level() {
        world.layerNames[kSquadLayer] = "Squad";
        world.noInteraction.emplace_back("Squad", "Squad");
        eng::InstallEngineSystems(world);
        data = &world.Create("GameData").Add<GameData>();
        for (int kind = 0; kind < 5; ++kind) {
            eng::Entity& root = world.CreateTemplate("Gun" + std::to_string(kind));
            Normal_Gun& gun = world.BuildEntity("Body", &root).Add<Normal_Gun>();
            gun.gunType = static_cast<GunType>(kind);
            gun.bulletTag = "Bullet";
            data->gunsPrefabs.emplace_back(&root);
        }
        eng::Entity& point = world.CreateTemplate("Point");
        eng::Entity& leader = Soldier("Leader", true);
        eng::Entity& follower = Soldier("Follower", false);
        eng::Entity& rig = world.CreateTemplate("Rig");
        rig.SetLayer(kSquadLayer);
        rig.Add<eng::Rigidbody>().isKinematic = true;
        rig.Add<eng::BoxCollider>();
        rig.Add<Slide>().AxisLimit = eng::Vec2(-2, 2);

        eng::Entity& f = world.Create("Formation");
        f.SetActive(false);
        formation = &f.Add<Formation>();
        formation->OtherPointPrefab = &point;
        formation->leaderPrefab = &leader;
        f.SetActive(true);
        world.Create("Pooler").Add<ObjectPooler>().pools.push_back(
            ObjectPooler::Pool{"Follower", &follower, kPool});
        eng::Entity& g = world.Create("GameManager");
        g.SetActive(false);
        gm = &g.Add<GameManager>();
        gm->leaderPrefab = &rig;
        g.SetActive(true);
        world.Frame(kFrame);  // the pools fill

        for (int i = 1; i < kSquad; ++i) SpawnAtRig();
        gm->gameStarted = true;
        // The squad a gate meets has run for a while: its members stand at their points.
        for (int i = 0; i < kSettleFrames; ++i) world.Frame(kFrame);
    }

    eng::Entity& Soldier(const std::string& name, bool isLeader) {
        eng::Entity& root = world.CreateTemplate(name);
        root.SetTag("Player");
        root.SetLayer(kSquadLayer);
        root.Add<eng::Rigidbody>().useGravity = false;
        root.Add<eng::CapsuleCollider>();
        eng::Entity& model = world.BuildEntity("Model", &root);
        model.transform().SetLocalScale(eng::Vec3(0.5f));
        eng::Entity& place = world.BuildEntity("GunPlace", &root);
        eng::Entity& hand = world.BuildEntity("HandTarget", &root);
        root.Add<eng::Animator>().states.push_back(eng::AnimatorState{"Run"});
        root.Add<AnimationManager>();
        eng::IKRig& ik = root.Add<eng::IKRig>();
        Follower& member = root.Add<Follower>();
        member.isLeader = isLeader;
        member.maxHealth = 1;
        member.moveSpeed = 5;
        member.gunAttachmentPlace = &place;
        member.handTarget = &hand;
        member.rigBuilder = &ik;
        member.shieldMats = {eng::Color{1, 1, 1, 0}};
        return root;
    }

    void SpawnAtRig() {
        eng::Transform& rig = gm->mainPlayer->transform();
        formation->SpawnFollower(rig.position(), rig.eulerAngles());
    }

    // The points are those of the circle rule for the squad's size, one per member, in order.
    bool PointsMatchTheRule(std::string& why) const {
        const int count = static_cast<int>(data->allPlayers.size());
        if (formation->pointCount() != count || formation->CurrentCount() != count) {
            why = "points " + std::to_string(formation->pointCount()) + " for " + std::to_string(count);
            return false;
        }
        const eng::Vec3 centre = gm->mainPlayer->transform().position();
        int index = 0, remaining = count, capacity = formation->firstLevelCircleMaxCount;
        for (int ring = 1; remaining > 0; ++ring) {
            const int n = std::min(capacity, remaining);
            for (int i = 0; i < n; ++i, ++index) {
                const double angle = 2 * 3.14159265358979 / n * i - formation->circleAngleOffset;
                const double r = formation->eachLevelCircleLength * static_cast<float>(ring);
                const eng::Vec3 at = formation->otherPoints[index]->transform().position() - centre;
                if (std::abs(at.x - std::cos(angle) * r) > 1e-4 ||
                    std::abs(at.z - std::sin(angle) * r) > 1e-4 ||
                    data->allPlayers[index]->moveTarget.Get() != formation->otherPoints[index].Get()) {
                    why = "point " + std::to_string(index) + " is off the rule";
                    return false;
                }
            }
            remaining -= n;
            capacity = 2 * n;
        }
        return true;
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool CheckPoints(benchmark::State& state, const Level& level, int members) {
    std::string why;
    if (static_cast<int>(level.data->allPlayers.size()) != members)
        why = "squad of " + std::to_string(members);
    if (why.empty() && level.PointsMatchTheRule(why)) return true;
    state.SkipWithError(("the points are not the formation's: " + why).c_str());
    return false;
}

// The Multiple gate: kSpawns followers from the pool, each rebuilding the points and
// regrouping the squad, within one frame. The physics puts the new bodies in at its next step, so
// the burst's cost is the spawns plus what the frame after them takes beyond a steady frame.
void BM_GateMultiplyBurst(benchmark::State& state) {
    double worst = 0, spawns = 0, frame = 0, steady = 0;
    for (auto _ : state) {
        auto level = std::make_unique<Level>();
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSpawns; ++i) level->SpawnAtRig();
        const double spent = Seconds(start);
        start = std::chrono::steady_clock::now();
        level->world.Frame(kFrame);
        const double its = Seconds(start);
        start = std::chrono::steady_clock::now();
        level->world.Frame(kFrame);
        const double after = Seconds(start);
        const double burst = spent + std::max(0.0, its - after);
        state.SetIterationTime(burst);
        spawns += spent;
        frame += its;
        steady += after;
        worst = std::max(worst, burst);
        if (!CheckPoints(state, *level, kSquad + kSpawns)) break;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["worst_ms"] = worst * 1e3;
    state.counters["budget_ms"] = 1e3 / 60 / 5;
    state.counters["spawns_ms"] = spawns / n * 1e3;
    state.counters["its_frame_ms"] = frame / n * 1e3;
    state.counters["steady_frame_ms"] = steady / n * 1e3;
}
BENCHMARK(BM_GateMultiplyBurst)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The formation's own share of that burst: the same kSpawns rebuilds and regroups, without
// the pool's hand-outs (the points grow with the count as the spawns make them grow).
void BM_GateMultiplyFormationShare(benchmark::State& state) {
    for (auto _ : state) {
        auto level = std::make_unique<Level>();
        Formation& formation = *level->formation;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSpawns; ++i) {
            formation.SetCurrentCount(formation.CurrentCount() + 1);
            formation.RegroupPlayers();
        }
        state.SetIterationTime(Seconds(start));
        if (formation.pointCount() != kSquad + kSpawns) {
            state.SkipWithError("the formation did not grow");
            break;
        }
    }
}
BENCHMARK(BM_GateMultiplyFormationShare)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The Divide gate on the squad the burst made: 198 deaths from the back, each rebuilding.
void BM_GateDivideBurst(benchmark::State& state) {
    for (auto _ : state) {
        auto level = std::make_unique<Level>();
        for (int i = 0; i < kSpawns; ++i) level->SpawnAtRig();
        level->world.Frame(kFrame);
        const int n = static_cast<int>(level->data->allPlayers.size());
        const auto start = std::chrono::steady_clock::now();
        level->formation->UnspawnFollower(n - n / kFactor);
        state.SetIterationTime(Seconds(start));
        if (!CheckPoints(state, *level, n / kFactor)) break;
    }
}
BENCHMARK(BM_GateDivideBurst)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
