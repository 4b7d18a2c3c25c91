// The runner's worst case for the physics step: a big squad of soldiers (kinematic bodies
// with capsules), a horde running through it (capsule trigger volumes, half with kinematic
// bodies, half body-less) and the squad's bullets (small sphere triggers on kinematic
// bodies, re-used from the muzzles), everything moving every frame.
//
// Each frame is run twice, on the physics world (poses pushed, step, events read) and on a
// bare Bullet loop doing the same detection in Bullet's fastest setting (deferred pair
// search, plain collision world, manifolds iterated), alternating so both see the same
// machine. Counters: ms per frame of each, their ratio, overlapping pairs per frame,
// microseconds per pair, and heap allocations per frame once steady (global operator new
// and Bullet's allocator both counted).
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/physics/physics_world.h"

// --- Allocation counting

#include "alloc_counter.h"

namespace {
// Bullet's own allocations, counted with the rest.
void* BulletAlloc(size_t size) {
    ++bench::gAllocations;
    return std::malloc(size);
}
void BulletFree(void* p) {
    std::free(p);
}
}  // namespace

namespace {

using eng::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr float kTwoPi = 6.28318531f;
constexpr int kSquadLayer = 11, kEnemyLayer = 12, kBulletLayer = 0;
constexpr int kPeriodFrames = 360;  // every motion below repeats after 6 s
constexpr int kPairPool = 16384;

// Deterministic numbers in [0, 1).
struct Lcg {
    uint64_t s;
    float Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(s >> 40) / static_cast<float>(1ull << 24);
    }
};

// Where everything is on a frame. Objects: soldiers, then enemies, then bullets.
struct Scenario {
    int soldiers, enemies, bullets;
    float width;
    std::vector<float> enemyX, enemyPhase, bulletSpread, soldierPhase;

    explicit Scenario(double scale)
        : soldiers(static_cast<int>(400 * scale)),
          enemies(static_cast<int>(800 * scale)),
          bullets(static_cast<int>(2000 * scale)),
          width(0.9f * static_cast<float>(soldiers / 10)) {
        Lcg rng{12345};
        for (int j = 0; j < enemies; ++j) {
            enemyX.push_back(-2 + (width + 4) * rng.Next());
            enemyPhase.push_back(48 * rng.Next());
        }
        for (int b = 0; b < bullets; ++b) bulletSpread.push_back(0.04f * (rng.Next() - 0.5f));
        for (int i = 0; i < soldiers; ++i) soldierPhase.push_back(rng.Next());
    }
    int Count() const { return soldiers + enemies + bullets; }
    bool EnemyHasBody(int j) const { return j % 2 == 0; }

    void Poses(int frame, std::vector<Vec3>& out) const {
        out.resize(Count());
        const float t = static_cast<float>(frame % kPeriodFrames) * kDt;
        for (int i = 0; i < soldiers; ++i) {
            float sway = 0.15f * std::sin(kTwoPi * t / 1.5f + static_cast<float>(i) * 0.7f);
            out[i] = Vec3(0.9f * static_cast<float>(i / 10) + sway, 0.9f, 0.9f * static_cast<float>(i % 10));
        }
        for (int j = 0; j < enemies; ++j) {
            float z = 45 - std::fmod(8 * t + enemyPhase[j], 48.0f);
            float wobble = 0.3f * std::sin(kTwoPi * t / 2 + static_cast<float>(j));
            out[soldiers + j] = Vec3(enemyX[j] + wobble, 0.9f, z);
        }
        for (int b = 0; b < bullets; ++b) {
            int s = b % soldiers;
            float age = std::fmod(t + static_cast<float>(b / soldiers) * 0.2f + soldierPhase[s],
                                  1.0f);  // a 1 s flight
            Vec3 muzzle = out[s] + Vec3(0, 0.3f, 0.5f);
            float travel = 30 * age;
            out[soldiers + enemies + b] = muzzle + Vec3(bulletSpread[b] * travel, 0, travel);
        }
    }
};

eng::ShapeDesc SoldierShape() {
    return eng::ShapeDesc::Capsule(0.3f, 1.8f, 1);
}
eng::ShapeDesc EnemyShape() {
    return eng::ShapeDesc::Capsule(0.35f, 1.8f, 1);
}
eng::ShapeDesc BulletShape() {
    return eng::ShapeDesc::Sphere(0.08f);
}

// --- The physics world

struct WorldRun {
    eng::PhysicsWorld world;
    std::vector<eng::BodyId> bodies;         // per object, or empty
    std::vector<eng::ColliderId> colliders;  // per object
    int64_t touching = 0, events = 0;

    static eng::PhysicsWorld::Settings Settings() {
        eng::PhysicsWorld::Settings s;
        s.pairPoolSize = kPairPool;
        return s;
    }

    explicit WorldRun(const Scenario& sc, const std::vector<Vec3>& at) : world(Settings()) {
        world.SetInteracts(kSquadLayer, kSquadLayer, false);
        for (int i = 0; i < sc.Count(); ++i) {
            eng::ColliderDesc c;
            bool body = true;
            if (i < sc.soldiers) {
                c.shape = SoldierShape();
                c.layer = kSquadLayer;
            } else if (i < sc.soldiers + sc.enemies) {
                c.shape = EnemyShape();
                c.layer = kEnemyLayer;
                c.isTrigger = true;
                body = sc.EnemyHasBody(i - sc.soldiers);
            } else {
                c.shape = BulletShape();
                c.layer = kBulletLayer;
                c.isTrigger = true;
            }
            c.pose.position = at[i];
            colliders.push_back(world.AddCollider(c));
            eng::BodyId b;
            if (body) {
                eng::BodyDesc d;
                d.isKinematic = true;
                d.pose.position = at[i];
                b = world.AddBody(d);
                world.AttachCollider(b, colliders.back(), Vec3(0), eng::Quat(1, 0, 0, 0));
            }
            bodies.push_back(b);
        }
    }

    void Frame(const std::vector<Vec3>& at) {
        const eng::Quat identity(1, 0, 0, 0);
        for (size_t i = 0; i < at.size(); ++i) {
            if (bodies[i]) {
                world.SetBodyPose(bodies[i], at[i], identity);
            } else {
                world.SetPose(colliders[i], at[i], identity, Vec3(1));
            }
        }
        world.Step(kDt);
        for (const eng::ContactEvent& e : world.Events()) {
            ++events;
            if (e.kind == eng::ContactKind::TriggerEnter || e.kind == eng::ContactKind::TriggerStay)
                ++touching;
        }
    }
};

// --- The bare Bullet loop

struct BareRun {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btCapsuleShape soldier{0.3f, 1.2f}, enemy{0.35f, 1.1f};
    btSphereShape bullet{0.08f};
    std::vector<btCollisionObject> objects;
    btCollisionWorld world;  // last: torn down while the objects still exist
    int64_t touching = 0;

    static btDefaultCollisionConstructionInfo Info() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = kPairPool;
        info.m_defaultMaxCollisionAlgorithmPoolSize = kPairPool;
        return info;
    }

    BareRun(const Scenario& sc, const std::vector<Vec3>& at)
        : config(Info()), dispatcher(&config), objects(sc.Count()), world(&dispatcher, &broadphase, &config) {
        broadphase.m_deferedcollide = true;
        // The same pairs as the world's rule, in Bullet's own filter words.
        enum : int { kSoldier = 1, kEnemyBody = 2, kEnemyBare = 4, kBullet = 8 };
        for (int i = 0; i < sc.Count(); ++i) {
            btCollisionObject& o = objects[i];
            int group, mask;
            if (i < sc.soldiers) {
                o.setCollisionShape(&soldier);
                group = kSoldier;
                mask = kEnemyBody | kEnemyBare | kBullet;
            } else if (i < sc.soldiers + sc.enemies) {
                o.setCollisionShape(&enemy);
                bool body = sc.EnemyHasBody(i - sc.soldiers);
                group = body ? kEnemyBody : kEnemyBare;
                mask =
                    body ? (kSoldier | kEnemyBody | kEnemyBare | kBullet) : (kSoldier | kEnemyBody | kBullet);
            } else {
                o.setCollisionShape(&bullet);
                group = kBullet;
                mask = kSoldier | kEnemyBody | kEnemyBare | kBullet;
            }
            o.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(at[i].x, at[i].y, at[i].z)));
            world.addCollisionObject(&o, group, mask);
        }
    }

    void Frame(const std::vector<Vec3>& at) {
        const eng::Quat q(1, 0, 0, 0);
        for (size_t i = 0; i < at.size(); ++i) {
            objects[i].setWorldTransform(
                btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(at[i].x, at[i].y, at[i].z)));
        }
        world.performDiscreteCollisionDetection();
        const int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            for (int k = 0; k < manifold->getNumContacts(); ++k) {
                if (manifold->getContactPoint(k).getDistance() <= 0) {
                    ++touching;
                    break;
                }
            }
        }
    }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_PhysicsStep(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    const Scenario sc(scale);
    std::vector<Vec3> at;
    sc.Poses(0, at);
    BareRun bare(sc, at);
    WorldRun mine(sc, at);
    // Warm up over a whole period, so pools and arrays have met their largest frame.
    int frame = 0;
    for (; frame < kPeriodFrames + 30; ++frame) {
        sc.Poses(frame, at);
        bare.Frame(at);
        mine.Frame(at);
    }
    bare.touching = mine.touching = mine.events = 0;
    double bareTime = 0, worldTime = 0;
    uint64_t bareAllocs = 0, worldAllocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        sc.Poses(frame, at);
        // Alternate which loop goes first so neither always meets a cache the other warmed.
        for (int turn = 0; turn < 2; ++turn) {
            const bool bareTurn = (turn == 0) == (frame % 2 == 0);
            const uint64_t allocs = bench::Allocations();
            const auto t0 = std::chrono::steady_clock::now();
            if (bareTurn) {
                bare.Frame(at);
            } else {
                mine.Frame(at);
            }
            const auto t1 = std::chrono::steady_clock::now();
            (bareTurn ? bareTime : worldTime) += Seconds(t0, t1);
            (bareTurn ? bareAllocs : worldAllocs) += bench::Allocations() - allocs;
            if (!bareTurn) state.SetIterationTime(Seconds(t0, t1));
        }
        ++frame;
        ++frames;
    }
    const double f = static_cast<double>(frames);
    state.counters["world_ms"] = 1000 * worldTime / f;
    state.counters["bare_ms"] = 1000 * bareTime / f;
    state.counters["ratio"] = worldTime / bareTime;
    state.counters["pairs"] = static_cast<double>(mine.touching) / f;
    state.counters["bare_pairs"] = static_cast<double>(bare.touching) / f;
    state.counters["events"] = static_cast<double>(mine.events) / f;
    state.counters["us_per_pair"] = 1e6 * worldTime / static_cast<double>(mine.touching);
    state.counters["allocs"] = static_cast<double>(worldAllocs) / f;
    state.counters["bare_allocs"] = static_cast<double>(bareAllocs) / f;
}

BENCHMARK(BM_PhysicsStep)
    ->ArgName("scale%")
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPeriodFrames)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
