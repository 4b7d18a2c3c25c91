// Crowds of triggers against a bare Bullet world: 400 soldiers (solid spheres on kinematic
// bodies) running in formation, 800 enemies (body-less trigger spheres) chasing the soldiers,
// and 2,000 bullets (trigger spheres on kinematic bodies) flying from the soldiers and sent
// back to their muzzles after 30 units. Soldiers and bullets share a layer that does not meet
// itself, so the pairs are soldier-enemy and bullet-enemy, as in the game's fight.
//
// Each frame runs on the physics world (poses pushed, step, enters and leaves counted from
// its events) and on a bare Bullet collision world in its fastest setting (deferred pair
// search, manifolds read for touching points, enters and leaves found by comparing the
// frame's sorted pairs with the last), and on the floor: a hashed uniform grid of 70 cm cells
// rebuilt every frame, each sphere in the cells its bounds cover, the pairs of a cell tested
// by distance, enters and leaves found as for bare Bullet. The three take turns in a rotating
// order so all see the same machine. At a quarter, half, once, twice and four times the counts.
// Counters: ms per frame of each, the world over bare Bullet and over the floor, enters and
// leaves per frame of each (they must agree), heap allocations per frame of the world once warm.
#include <benchmark/benchmark.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/physics/physics_world.h"

#include "alloc_counter.h"

namespace {

using eng::Vec3;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kSquadLayer = 11, kEnemyLayer = 12;
constexpr int kWarmFrames = 240;
constexpr int kPairPool = 16384;  // at x1; more with the crowd
constexpr float kSoldierRadius = 0.3f, kEnemyRadius = 0.35f, kBulletRadius = 0.08f;
constexpr float kRunSpeed = 3, kChaseSpeed = 4, kBulletSpeed = 40, kBulletRange = 30;

struct Lcg {
    uint64_t s;
    float Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(s >> 40) / static_cast<float>(1ull << 24);
    }
};

// Where everything is; objects in the order soldiers, enemies, bullets.
struct Crowd {
    int soldiers, enemies, bullets;
    int columns;
    std::vector<Vec3> at;
    std::vector<int> target;       // per enemy: the soldier it chases
    std::vector<float> travelled;  // per bullet
    Lcg rng{2024};
    float t = 0;

    explicit Crowd(double scale)
        : soldiers(static_cast<int>(400 * scale)),
          enemies(static_cast<int>(800 * scale)),
          bullets(static_cast<int>(2000 * scale)),
          columns(std::max(4, static_cast<int>(std::sqrt(static_cast<double>(soldiers)) * 1.5))) {
        at.resize(soldiers + enemies + bullets);
        for (int i = 0; i < soldiers; ++i) at[i] = SoldierAt(i);
        for (int j = 0; j < enemies; ++j) {
            target.push_back(j % soldiers);
            at[soldiers + j] = Ahead();
        }
        for (int b = 0; b < bullets; ++b) {
            travelled.push_back(kBulletRange * static_cast<float>(b) / static_cast<float>(bullets));
            at[soldiers + enemies + b] = Muzzle(b % soldiers) + Vec3(0, 0, travelled[b]);
        }
    }
    int Count() const { return soldiers + enemies + bullets; }
    float Width() const { return 0.8f * static_cast<float>(columns); }

    Vec3 SoldierAt(int i) const {
        const float sway = 0.1f * std::sin(2.0f * t + static_cast<float>(i));
        return Vec3(0.8f * static_cast<float>(i % columns) + sway, 0.9f,
                    kRunSpeed * t + 0.8f * static_cast<float>(i / columns));
    }
    Vec3 Muzzle(int soldier) const { return at[soldier] + Vec3(0, 0.2f, 0.5f); }
    Vec3 Ahead() {
        const float front = kRunSpeed * t + 0.8f * static_cast<float>(soldiers / columns);
        return Vec3(-2 + (Width() + 4) * rng.Next(), 0.9f, front + 10 + 30 * rng.Next());
    }

    void Advance() {
        t += kDt;
        for (int i = 0; i < soldiers; ++i) at[i] = SoldierAt(i);
        for (int j = 0; j < enemies; ++j) {
            Vec3& e = at[soldiers + j];
            const Vec3 to = at[target[j]] - e;
            const float d = std::sqrt(to.x * to.x + to.z * to.z);
            // One that reached its soldier (or fell behind) comes again from ahead.
            if (d < 0.3f || e.z < at[0].z - 2) {
                e = Ahead();
                target[j] = static_cast<int>(rng.Next() * static_cast<float>(soldiers)) % soldiers;
            } else {
                e += Vec3(to.x, 0, to.z) * (kChaseSpeed * kDt / d);
            }
        }
        for (int b = 0; b < bullets; ++b) {
            travelled[b] += kBulletSpeed * kDt;
            if (travelled[b] > kBulletRange) travelled[b] -= kBulletRange;
            at[soldiers + enemies + b] = Muzzle(b % soldiers) + Vec3(0, 0, travelled[b]);
        }
    }
};

// --- The physics world

struct WorldRun {
    eng::PhysicsWorld world;
    std::vector<eng::BodyId> bodies;
    std::vector<eng::ColliderId> colliders;
    int64_t enters = 0, leaves = 0;

    static eng::PhysicsWorld::Settings Settings(int pairs) {
        eng::PhysicsWorld::Settings s;
        s.pairPoolSize = pairs;
        return s;
    }

    WorldRun(const Crowd& c, int pairs) : world(Settings(pairs)) {
        world.SetInteracts(kSquadLayer, kSquadLayer, false);
        world.SetInteracts(kEnemyLayer, kEnemyLayer, false);
        for (int i = 0; i < c.Count(); ++i) {
            const bool soldier = i < c.soldiers, enemy = !soldier && i < c.soldiers + c.enemies;
            eng::ColliderDesc d;
            d.shape = eng::ShapeDesc::Sphere(soldier ? kSoldierRadius : enemy ? kEnemyRadius : kBulletRadius);
            d.layer = enemy ? kEnemyLayer : kSquadLayer;
            d.isTrigger = !soldier;
            d.pose.position = c.at[i];
            colliders.push_back(world.AddCollider(d));
            eng::BodyId b;
            if (!enemy) {
                eng::BodyDesc body;
                body.isKinematic = true;
                body.pose.position = c.at[i];
                b = world.AddBody(body);
                world.AttachCollider(b, colliders.back(), Vec3(0), eng::Quat(1, 0, 0, 0));
            }
            bodies.push_back(b);
        }
    }

    void Frame(const Crowd& c) {
        const eng::Quat identity(1, 0, 0, 0);
        for (int i = 0; i < c.Count(); ++i) {
            if (bodies[i]) {
                world.SetBodyPose(bodies[i], c.at[i], identity);
            } else {
                world.SetPose(colliders[i], c.at[i], identity, Vec3(1));
            }
        }
        world.Step(kDt);
        for (const eng::ContactEvent& e : world.Events()) {
            if (e.kind == eng::ContactKind::TriggerEnter) ++enters;
            if (e.kind == eng::ContactKind::TriggerExit) ++leaves;
        }
    }
};

// Sorts this frame's pairs and counts those new since the last frame and those gone.
void CountChanges(std::vector<uint64_t>& pairs, std::vector<uint64_t>& last, int64_t& enters,
                  int64_t& leaves) {
    std::sort(pairs.begin(), pairs.end());
    size_t i = 0, j = 0;
    while (i < last.size() || j < pairs.size()) {
        if (j == pairs.size() || (i < last.size() && last[i] < pairs[j])) {
            ++leaves, ++i;
        } else if (i == last.size() || pairs[j] < last[i]) {
            ++enters, ++j;
        } else {
            ++i, ++j;
        }
    }
    last.swap(pairs);
}

// --- The bare Bullet world

struct BareRun {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSphereShape soldier{kSoldierRadius}, enemy{kEnemyRadius}, bullet{kBulletRadius};
    std::vector<btCollisionObject> objects;
    btCollisionWorld world;  // last: torn down while the objects still exist
    std::vector<uint64_t> pairs, last;
    int64_t enters = 0, leaves = 0;

    static btDefaultCollisionConstructionInfo Info(int pairs) {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = pairs;
        info.m_defaultMaxCollisionAlgorithmPoolSize = pairs;
        return info;
    }

    BareRun(const Crowd& c, int pairPool)
        : config(Info(pairPool)),
          dispatcher(&config),
          objects(c.Count()),
          world(&dispatcher, &broadphase, &config) {
        broadphase.m_deferedcollide = true;
        enum : int { kSquad = 1, kEnemy = 2 };
        for (int i = 0; i < c.Count(); ++i) {
            btCollisionObject& o = objects[i];
            const bool isSoldier = i < c.soldiers, isEnemy = !isSoldier && i < c.soldiers + c.enemies;
            o.setCollisionShape(isSoldier ? &soldier : isEnemy ? &enemy : &bullet);
            o.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.setUserIndex(i);
            o.setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(c.at[i].x, c.at[i].y, c.at[i].z)));
            world.addCollisionObject(&o, isEnemy ? kEnemy : kSquad, isEnemy ? kSquad : kEnemy);
        }
        pairs.reserve(pairPool);
        last.reserve(pairPool);
    }

    void Frame(const Crowd& c) {
        for (int i = 0; i < c.Count(); ++i) {
            objects[i].setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(c.at[i].x, c.at[i].y, c.at[i].z)));
        }
        world.performDiscreteCollisionDetection();
        pairs.clear();
        const int n = dispatcher.getNumManifolds();
        for (int m = 0; m < n; ++m) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            for (int k = 0; k < manifold->getNumContacts(); ++k) {
                if (manifold->getContactPoint(k).getDistance() <= 0) {
                    const auto a = static_cast<uint64_t>(manifold->getBody0()->getUserIndex());
                    const auto b = static_cast<uint64_t>(manifold->getBody1()->getUserIndex());
                    pairs.push_back(a < b ? (a << 32 | b) : (b << 32 | a));
                    break;
                }
            }
            manifold->clearManifold();  // a trigger's points are of this frame only
        }
        CountChanges(pairs, last, enters, leaves);
    }
};

// --- The floor: a hashed uniform grid

// The enemies are filed in the cells their bounds cover (buckets by hash, filled by counting),
// then each soldier and bullet looks in its own cells: only the layer pair that meets is
// tested, and each pair once, in the cell of the low corner of the two bounds' overlap.
struct GridRun {
    static constexpr float kCell = 0.7f, kInverse = 1 / kCell;
    struct Sphere {
        float x, y, z, r;
        int32_t low[3], high[3];  // cells of its bounds' corners
    };
    struct Entry {
        int32_t x, y, z;
        uint32_t enemy;
    };
    std::vector<Sphere> spheres;
    std::vector<uint32_t> starts;  // per bucket, then one past the last
    std::vector<uint32_t> bucketOf;
    std::vector<Entry> entries, sorted;
    std::vector<uint64_t> pairs, last;
    int64_t enters = 0, leaves = 0;
    uint32_t mask = 0;

    GridRun(const Crowd& c, int pairCount) : spheres(c.Count()) {
        pairs.reserve(pairCount);
        last.reserve(pairCount);
    }

    static int32_t CellOf(float v) { return static_cast<int32_t>(std::floor(v * kInverse)); }
    uint32_t Bucket(int32_t x, int32_t y, int32_t z) const {
        return (static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                static_cast<uint32_t>(z) * 83492791u) &
               mask;
    }

    void Frame(const Crowd& c) {
        const int enemyEnd = c.soldiers + c.enemies;
        for (int i = 0; i < c.Count(); ++i) {
            const float r = i < c.soldiers ? kSoldierRadius : i < enemyEnd ? kEnemyRadius : kBulletRadius;
            const Vec3 p = c.at[i];
            spheres[i] = {p.x,
                          p.y,
                          p.z,
                          r,
                          {CellOf(p.x - r), CellOf(p.y - r), CellOf(p.z - r)},
                          {CellOf(p.x + r), CellOf(p.y + r), CellOf(p.z + r)}};
        }
        entries.clear();
        for (int i = c.soldiers; i < enemyEnd; ++i) {
            const Sphere& s = spheres[i];
            for (int32_t x = s.low[0]; x <= s.high[0]; ++x)
                for (int32_t y = s.low[1]; y <= s.high[1]; ++y)
                    for (int32_t z = s.low[2]; z <= s.high[2]; ++z)
                        entries.push_back({x, y, z, static_cast<uint32_t>(i)});
        }
        uint32_t buckets = 1;
        while (buckets < 2 * entries.size()) buckets *= 2;
        mask = buckets - 1;
        starts.assign(buckets + 1, 0);
        bucketOf.resize(entries.size());
        for (size_t e = 0; e < entries.size(); ++e) {
            bucketOf[e] = Bucket(entries[e].x, entries[e].y, entries[e].z);
            ++starts[bucketOf[e] + 1];
        }
        for (uint32_t b = 0; b < buckets; ++b) starts[b + 1] += starts[b];
        sorted.resize(entries.size());
        for (size_t e = 0; e < entries.size(); ++e) sorted[starts[bucketOf[e]]++] = entries[e];
        // Each bucket's entries now end at starts[b] and begin at starts[b - 1] (0 for the first).
        pairs.clear();
        auto probe = [&](uint32_t i) {
            const Sphere& a = spheres[i];
            for (int32_t x = a.low[0]; x <= a.high[0]; ++x)
                for (int32_t y = a.low[1]; y <= a.high[1]; ++y)
                    for (int32_t z = a.low[2]; z <= a.high[2]; ++z) {
                        const uint32_t b = Bucket(x, y, z);
                        for (uint32_t k = b ? starts[b - 1] : 0; k < starts[b]; ++k) {
                            const Entry& e = sorted[k];
                            if (e.x != x || e.y != y || e.z != z) continue;
                            const Sphere& o = spheres[e.enemy];
                            if (x != std::max(a.low[0], o.low[0]) || y != std::max(a.low[1], o.low[1]) ||
                                z != std::max(a.low[2], o.low[2]))
                                continue;
                            const float dx = a.x - o.x, dy = a.y - o.y, dz = a.z - o.z;
                            if (std::sqrt(dx * dx + dy * dy + dz * dz) - (a.r + o.r) > 0) continue;
                            const uint64_t lo = std::min(i, e.enemy), hi = std::max(i, e.enemy);
                            pairs.push_back(lo << 32 | hi);
                        }
                    }
        };
        for (int i = 0; i < c.soldiers; ++i) probe(static_cast<uint32_t>(i));
        for (int i = enemyEnd; i < c.Count(); ++i) probe(static_cast<uint32_t>(i));
        CountChanges(pairs, last, enters, leaves);
    }
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void BM_CrowdStress(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    const int pairs = static_cast<int>(kPairPool * std::max(1.0, scale));
    Crowd crowd(scale);
    BareRun bare(crowd, pairs);
    WorldRun mine(crowd, pairs);
    GridRun grid(crowd, pairs);
    for (int f = 0; f < kWarmFrames; ++f) {
        crowd.Advance();
        bare.Frame(crowd);
        mine.Frame(crowd);
        grid.Frame(crowd);
    }
    bare.enters = bare.leaves = mine.enters = mine.leaves = grid.enters = grid.leaves = 0;
    double times[3] = {0, 0, 0};  // world, bare, grid
    uint64_t worldAllocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        crowd.Advance();
        for (int turn = 0; turn < 3; ++turn) {
            const int who = static_cast<int>((turn + frames) % 3);
            const uint64_t allocs = bench::Allocations();
            const auto t0 = std::chrono::steady_clock::now();
            if (who == 0) {
                mine.Frame(crowd);
            } else if (who == 1) {
                bare.Frame(crowd);
            } else {
                grid.Frame(crowd);
            }
            const auto t1 = std::chrono::steady_clock::now();
            times[who] += Seconds(t0, t1);
            if (who == 0) {
                worldAllocs += bench::Allocations() - allocs;
                state.SetIterationTime(Seconds(t0, t1));
            }
        }
        ++frames;
    }
    const double f = static_cast<double>(frames);
    state.counters["world_ms"] = 1000 * times[0] / f;
    state.counters["bare_ms"] = 1000 * times[1] / f;
    state.counters["grid_ms"] = 1000 * times[2] / f;
    state.counters["ratio"] = times[0] / times[1];
    state.counters["over_grid"] = times[0] / times[2];
    state.counters["enters"] = static_cast<double>(mine.enters) / f;
    state.counters["bare_enters"] = static_cast<double>(bare.enters) / f;
    state.counters["grid_enters"] = static_cast<double>(grid.enters) / f;
    state.counters["leaves"] = static_cast<double>(mine.leaves) / f;
    state.counters["bare_leaves"] = static_cast<double>(bare.leaves) / f;
    state.counters["grid_leaves"] = static_cast<double>(grid.leaves) / f;
    state.counters["allocs"] = static_cast<double>(worldAllocs) / f;
}

BENCHMARK(BM_CrowdStress)
    ->ArgName("scale%")
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
