// The world's own detection of trigger pairs against Bullet's: random scenes of spheres,
// capsules and boxes (turned, scaled, off centre), triggers and solids, with and without
// bodies, on layers that partly interact, moved, teleported, rescaled, switched off and on
// and changed in kind and layer every frame; now and then one rests long enough to go back
// from the broadphase's grid of movers to its tree, then moves again. Each frame the pairs
// the world reports as touching (enter or stay) must be the pairs a bare Bullet world finds
// overlapping among those the rule admits, and a sphere query must find what a look at every
// collider finds. Pairs within a hair of touching may go either way: single precision decides
// them differently depending on the order of the sums. At the crowd's size and at four times
// it (over four times the ground, so as dense), and as crowds of small spheres standing side by
// side, whose pairs the broadphase decides from its movers' own records.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../base/test_lcg.h"
#include "physics_test_helpers.h"
#include "platform/physics/trigger_overlap.h"

namespace eng {
namespace {

// Scenes use layers 0 to 3, few enough that both allowed and excluded pairs turn up often.
constexpr int kLayers = 4;
// How far one shape of a pair is grown and shrunk to decide whether the pair is too close to call.
constexpr float kHair = 1e-3f;

// The shape as the world builds it from its description and scale, grown by `grow`.
std::unique_ptr<btConvexInternalShape> BuildShape(const ShapeDesc& d, Vec3 scale, float grow) {
    // Mirrored scales count by size only, since extents and radii cannot be negative.
    const Vec3 s = glm::abs(scale);
    switch (d.kind) {
        case ShapeKind::Box: {
            // Growth is added after the lower limit and to half extents, so each face moves by
            // that amount: size 2 at scale 1.5 grown by 0.001 gives 1.501.
            const Vec3 half = glm::max(d.size * s * 0.5f, Vec3(1e-4f)) + Vec3(grow);
            return std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
        }
        case ShapeKind::Sphere:
            // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at
            // scale (1, 2, 0.5) becomes 1.
            return std::make_unique<btSphereShape>(std::max(d.radius * std::max({s.x, s.y, s.z}), 1e-4f) +
                                                   grow);
        case ShapeKind::Capsule: {
            const int a = d.axis;
            // The radius follows the larger of the two scales across the axis; the remainder by 3
            // picks those two for any axis.
            const float r = std::max(d.radius * std::max(s[(a + 1) % 3], s[(a + 2) % 3]), 1e-4f);
            // Height includes both round ends while Bullet wants only the straight part. Radius
            // 0.5 and height 2, scaled by 2 across the axis, give radius 1 and a straight part of
            // 0, in effect a sphere. A shorter height is clamped to the same.
            const float cylinder = std::max(d.height * s[a] - 2 * r, 0.0f);
            // Only the radius grows. That already moves the sides and both ends outwards by the
            // same amount, so a longer straight part would grow the ends too far.
            if (a == 0) return std::make_unique<btCapsuleShapeX>(r + grow, cylinder);
            if (a == 1) return std::make_unique<btCapsuleShape>(r + grow, cylinder);
            return std::make_unique<btCapsuleShapeZ>(r + grow, cylinder);
        }
    }
    return nullptr;
}

ShapeDesc RandomShape(Lcg& rng) {
    ShapeDesc d;
    const Vec3 center =
        rng.Chance(0.3f) ? Vec3(rng.In(-0.5f, 0.5f), rng.In(-0.5f, 0.5f), rng.In(-0.5f, 0.5f)) : Vec3(0);
    switch (rng.Below(3)) {
        case 0:
            d = ShapeDesc::Sphere(rng.In(0.1f, 1.0f), center);
            break;
        case 1: {
            const float r = rng.In(0.1f, 0.6f);
            // At least twice the radius, so before scaling the straight part is never negative.
            d = ShapeDesc::Capsule(r, 2 * r + rng.In(0, 2), rng.Below(3), center);
            break;
        }
        default:
            // The z side may be as little as 0.05, which brings in thin plates next to ordinary
            // boxes.
            d = ShapeDesc::Box(Vec3(rng.In(0.2f, 2), rng.In(0.2f, 2), rng.In(0.05f, 2)), center);
            break;
    }
    return d;
}

Quat RandomRotation(Lcg& rng) {
    // The small offset keeps three draws of zero from giving an axis that cannot be normalized.
    const Vec3 axis = glm::normalize(Vec3(rng.In(-1, 1), rng.In(-1, 1), rng.In(-1, 1)) + Vec3(1e-3f));
    return glm::angleAxis(rng.In(0, 6.2831853f), axis);
}

struct Item {
    ColliderId id;
    int body = -1;  // index into Scene::bodies
    int rest = 0;   // frames left standing still
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    bool enabled = true;
    bool trigger = false;
    int layer = 0;
    Vec3 local{0};  // offset from the body, when on one
};

struct Scene {
    PhysicsWorld world;
    LayerMatrix layers;
    std::vector<Item> items;
    std::vector<BodyId> bodies;
    std::vector<Vec3> bodyAt;
    std::vector<int> bodyRest;
    Lcg rng;
    float reach;   // half the ground's side
    float height;  // half the height things stand in (a crowd stands side by side)

    // `crowd`: every collider a small sphere, as bullets and runners are, so most pairs are two
    // spheres that move.
    Scene(uint64_t seed, int scale, bool crowd)
        : rng{seed}, reach(6 * std::sqrt(static_cast<float>(scale))), height(crowd ? 0.5f : 3) {
        for (int a = 0; a < kLayers; ++a)
            for (int b = a; b < kLayers; ++b)
                if (rng.Chance(0.25f)) layers.SetInteracts(a, b, false);
        world.SetLayers(layers);
        const int bodyCount = 30 * scale;
        bodyRest.assign(bodyCount, 0);
        for (int i = 0; i < bodyCount; ++i) {
            bodyAt.push_back(RandomPoint());
            BodyDesc d =
                i % 5 == 4 ? testing::FloatingAt(bodyAt.back()) : testing::KinematicAt(bodyAt.back());
            bodies.push_back(world.AddBody(d));
        }
        for (int i = 0; i < 110 * scale; ++i) {
            Item it;
            it.trigger = rng.Chance(0.6f);
            it.layer = rng.Below(kLayers);
            it.position = RandomPoint();
            it.rotation = RandomRotation(rng);
            if (rng.Chance(0.3f)) it.scale = Vec3(rng.In(0.5f, 2), rng.In(0.5f, 2), rng.In(0.5f, 2));
            ColliderDesc d;
            d.shape = crowd ? ShapeDesc::Sphere(rng.In(0.08f, 0.45f)) : RandomShape(rng);
            d.isTrigger = it.trigger;
            d.layer = it.layer;
            d.pose = {it.position, it.rotation};
            d.scale = it.scale;
            it.id = world.AddCollider(d);
            // Non-kinematic bodies carry triggers only: solids would be pushed apart by the solver.
            const int body = rng.Below(bodyCount + 20);
            if (body < bodyCount && (it.trigger || body % 5 != 4)) {
                it.body = body;
                it.local = Vec3(rng.In(-1, 1), rng.In(-1, 1), rng.In(-1, 1));
                world.AttachCollider(bodies[body], it.id, it.local, it.rotation);
            }
            items.push_back(it);
        }
    }

    Vec3 RandomPoint() { return Vec3(rng.In(-reach, reach), rng.In(-height, height), rng.In(-reach, reach)); }
    Vec3 Step() { return 0.05f * Vec3(rng.In(-1, 1), rng.In(-1, 1), rng.In(-1, 1)); }

    // Still for longer than the broadphase waits before filing a mover back in its tree.
    bool Rests(int& rest) {
        if (rest > 0) return --rest, true;
        if (rng.Chance(0.02f)) rest = 35 + rng.Below(10);
        return false;
    }

    // Moves, teleports, rescales, switches and changes things, as game code would.
    void Shake() {
        for (size_t b = 0; b < bodies.size(); ++b) {
            if (Rests(bodyRest[b])) continue;
            bodyAt[b] = rng.Chance(0.03f) ? RandomPoint() : bodyAt[b] + 6.0f * Step();
            world.SetBodyPose(bodies[b], bodyAt[b], Quat(1, 0, 0, 0));
        }
        for (Item& it : items) {
            if (it.body < 0 && !Rests(it.rest)) {
                it.position = rng.Chance(0.03f) ? RandomPoint() : it.position + 6.0f * Step();
                if (rng.Chance(0.2f)) it.rotation = RandomRotation(rng);
                if (rng.Chance(0.05f)) it.scale = Vec3(rng.In(0.5f, 2), rng.In(0.5f, 2), rng.In(0.5f, 2));
                world.SetPose(it.id, it.position, it.rotation, it.scale);
            }
            if (rng.Chance(0.05f)) world.SetEnabled(it.id, it.enabled = !it.enabled);
            if (rng.Chance(0.01f)) world.SetLayer(it.id, it.layer = rng.Below(kLayers));
            if (rng.Chance(0.01f) && (it.body < 0 || it.body % 5 != 4)) {
                world.SetTrigger(it.id, it.trigger = !it.trigger);
            }
        }
    }

    // Both must be enabled, at least one a trigger, at least one on a body, and not both on the
    // same one; the layers decide last. Two colliders on body 7 never pair, however much they
    // overlap.
    bool Admitted(const Item& a, const Item& b) const {
        if (!a.enabled || !b.enabled || !(a.trigger || b.trigger)) return false;
        if (a.body < 0 && b.body < 0) return false;
        if (a.body >= 0 && a.body == b.body) return false;
        return layers.Interacts(a.layer, b.layer);
    }

    btTransform ShapeFrame(const Item& it) const {
        const Pose p = world.ColliderPose(it.id);
        // The centre is given in the collider's own unscaled space: 0.5 along x at scale 2 becomes
        // 1. Multiplying it on the right of the frame then turns it with the collider.
        const Vec3 offset = world.Shape(it.id).center * world.Scale(it.id);
        const btTransform frame(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                                btVector3(p.position.x, p.position.y, p.position.z));
        return frame * btTransform(btQuaternion::getIdentity(), btVector3(offset.x, offset.y, offset.z));
    }
};

// Bullet's own answer for one pair: the contact algorithm it picks for the two shapes, run
// afresh; touching when a point is at distance 0 or less.
bool BulletTouching(btCollisionDispatcher& dispatcher, const btDispatcherInfo& info, btCollisionObject& a,
                    btCollisionObject& b) {
    btCollisionObjectWrapper wa(nullptr, a.getCollisionShape(), &a, a.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper wb(nullptr, b.getCollisionShape(), &b, b.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm =
        dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    btManifoldResult result(&wa, &wb);
    algorithm->processCollision(&wa, &wb, info, &result);
    bool touching = false;
    // The result may carry no manifold, which counts as not touching.
    if (const btPersistentManifold* m = result.getPersistentManifold()) {
        // Bullet also keeps points for shapes that are close but still apart, so having a contact
        // point is not enough; its distance decides.
        for (int k = 0; k < m->getNumContacts(); ++k) touching |= m->getContactPoint(k).getDistance() <= 0;
    }
    // The dispatcher owns the memory, so the object is destroyed by hand and the block handed
    // back; a plain delete would be wrong here.
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    return touching;
}

struct Tally {
    int touching = 0, hairs = 0, found = 0;
};

// The world's answer to a sphere query against a look at every collider: what surely touches
// must be found, and nothing found may be clearly apart (the query meets a box's sharp edges,
// the overlap test its rounded ones: a few hundredths either way).
void CheckSphereQuery(Scene& scene, const std::vector<std::unique_ptr<btConvexInternalShape>>& shapes,
                      const std::vector<btTransform>& frames, uint64_t seed, int frame, Tally& tally) {
    constexpr float kSlack = 0.08f;
    const Vec3 center = scene.RandomPoint();
    const float radius = scene.rng.In(0.3f, 3);
    const uint32_t mask = 1u + static_cast<uint32_t>(scene.rng.Below(15));  // some of the four layers
    std::vector<ColliderId> found;
    scene.world.OverlapSphere(center, radius, mask, found);
    std::set<uint32_t> got;
    for (ColliderId id : found) got.insert(scene.world.CreationIndex(id));
    const btTransform at(btQuaternion::getIdentity(), btVector3(center.x, center.y, center.z));
    btSphereShape inner(radius - kSlack), outer(radius + kSlack);
    for (size_t i = 0; i < scene.items.size(); ++i) {
        const Item& it = scene.items[i];
        const bool candidate = it.enabled && ((mask >> it.layer) & 1u);
        const bool surely = candidate && physics::ShapesOverlap(&inner, at, shapes[i].get(), frames[i]);
        const bool maybe = candidate && physics::ShapesOverlap(&outer, at, shapes[i].get(), frames[i]);
        const bool reported = got.count(scene.world.CreationIndex(it.id)) > 0;
        if (surely && !reported)
            ADD_FAILURE() << "seed " << seed << " frame " << frame << ": query missed " << i;
        if (reported && !maybe)
            ADD_FAILURE() << "seed " << seed << " frame " << frame << ": query found " << i;
        tally.found += reported;
    }
}

void CompareWithBullet(uint64_t seed, int scale, bool crowd, int frames, Tally& tally) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDispatcherInfo info;
    Scene scene(seed, scale, crowd);
    for (int frame = 0; frame < frames; ++frame) {
        scene.Shake();
        const size_t n = scene.items.size();
        std::vector<std::unique_ptr<btConvexInternalShape>> shapes;
        std::vector<btCollisionObject> objects(n);
        std::vector<btTransform> poses;
        std::vector<btVector3> lows(n), highs(n);
        for (size_t i = 0; i < n; ++i) {
            const Item& it = scene.items[i];
            shapes.push_back(BuildShape(scene.world.Shape(it.id), scene.world.Scale(it.id), 0));
            poses.push_back(scene.ShapeFrame(it));
            objects[i].setCollisionShape(shapes.back().get());
            objects[i].setWorldTransform(poses.back());
            // Bullet's own bounds, grown: pairs apart by more than that are apart.
            shapes.back()->getAabb(poses.back(), lows[i], highs[i]);
            lows[i] -= btVector3(0.01f, 0.01f, 0.01f);
            highs[i] += btVector3(0.01f, 0.01f, 0.01f);
        }
        std::set<std::pair<uint32_t, uint32_t>> expected, either;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                const Item& a = scene.items[i];
                const Item& b = scene.items[j];
                if (!scene.Admitted(a, b)) continue;
                if (!TestAabbAgainstAabb2(lows[i], highs[i], lows[j], highs[j])) continue;
                const bool touching = BulletTouching(dispatcher, info, objects[i], objects[j]);
                const uint32_t ca = scene.world.CreationIndex(a.id), cb = scene.world.CreationIndex(b.id);
                const std::pair<uint32_t, uint32_t> key(std::min(ca, cb), std::max(ca, cb));
                if (touching) expected.insert(key);
                // Within a hair: touching when grown, apart when shrunk.
                auto grown = BuildShape(scene.world.Shape(a.id), scene.world.Scale(a.id), kHair);
                auto shrunk = BuildShape(scene.world.Shape(a.id), scene.world.Scale(a.id), -kHair);
                const btCollisionShape* sb = shapes[j].get();
                if (physics::ShapesOverlap(grown.get(), poses[i], sb, poses[j]) &&
                    !physics::ShapesOverlap(shrunk.get(), poses[i], sb, poses[j])) {
                    either.insert(key);
                }
            }
        }
        tally.touching += static_cast<int>(expected.size());
        for (int q = 0; q < 2 * scale; ++q) CheckSphereQuery(scene, shapes, poses, seed, frame, tally);
        scene.world.Step(testing::kFrame);
        std::set<std::pair<uint32_t, uint32_t>> reported;
        for (const ContactEvent& e : scene.world.Events()) {
            if (e.kind != ContactKind::TriggerEnter && e.kind != ContactKind::TriggerStay) continue;
            reported.insert({scene.world.CreationIndex(e.a), scene.world.CreationIndex(e.b)});
        }
        std::vector<std::pair<uint32_t, uint32_t>> differ;
        std::set_symmetric_difference(expected.begin(), expected.end(), reported.begin(), reported.end(),
                                      std::back_inserter(differ));
        for (const auto& key : differ) {
            if (either.count(key)) {
                ++tally.hairs;
                continue;
            }
            ADD_FAILURE() << "x" << scale << " seed " << seed << " frame " << frame << ": pair " << key.first
                          << "-" << key.second
                          << (expected.count(key) ? " missed" : " reported, not touching");
        }
    }
}

TEST(PhysicsDetection, TriggerPairsMatchBulletsOwnOnRandomScenes) {
    struct Run {
        int scale, seeds, frames;
        int touching, found;  // at least, over the run's frames
        bool crowd = false;
    };
    for (const Run& run : {Run{1, 6, 90, 4000, 1500}, Run{4, 2, 90, 8000, 2000},
                           Run{1, 4, 90, 700, 1000, true}, Run{4, 2, 90, 2000, 2500, true}}) {
        Tally tally;
        for (uint64_t seed = 1; seed <= static_cast<uint64_t>(run.seeds); ++seed)
            CompareWithBullet(seed, run.scale, run.crowd, run.frames, tally);
        // The scenes are dense enough to mean something, and hair-width calls stay rare.
        const std::string which = "x" + std::to_string(run.scale) + (run.crowd ? " crowd" : "");
        EXPECT_GT(tally.touching, run.touching) << which;
        EXPECT_GT(tally.found, run.found) << which;
        EXPECT_LE(tally.hairs * 1000, tally.touching) << which;
    }
}

// Shapes placed just inside and just outside touching, where the rounded edges Bullet gives
// a box against round shapes (its collision margin) and the sharp box-box test differ.
TEST(PhysicsDetection, OverlapTestAtTheEdgesOfShapes) {
    const btTransform at0 = btTransform::getIdentity();
    auto at = [](float x, float y, float z) {
        return btTransform(btQuaternion::getIdentity(), btVector3(x, y, z));
    };
    btSphereShape sphere(0.5f);
    btCapsuleShape capsule(0.25f, 1.0f);  // y axis, ends 0.75 from its centre
    btCapsuleShapeZ capsuleZ(0.25f, 1.0f);
    btBoxShape box(btVector3(1, 1, 1));  // margin 0.04: its edges rounded by that against round shapes
    // About 1.289. The sphere's centre is then 0.289 beyond the corner on each axis, which is 0.5
    // along the diagonal.
    const float corner = 1 + 0.5f / std::sqrt(3.0f);  // a sharp corner just touched along the diagonal
    // About 1.272. Bullet treats the box as a core of half size 0.96 with a skin of 0.04, so the
    // sphere must come closer than at a sharp corner. A centre at 1.288 tells the two apart.
    const float rounded = 0.96f + (0.5f + 0.04f) / std::sqrt(3.0f);
    struct Case {
        const char* what;
        const btCollisionShape* a;
        btTransform ta;
        const btCollisionShape* b;
        btTransform tb;
        bool touching;
    };
    // Most distances lie 0.001 to either side of touching. The capsule along the edge is 0.25 from
    // the sharp edge but 0.307 from the core's, more than 0.29, so it is apart. The turned box
    // reaches 1.414 sideways, so against a half size of 1 it touches at 2.4 but not at 2.42.
    const Case cases[] = {
        {"spheres just touching", &sphere, at0, &sphere, at(0.999f, 0, 0), true},
        {"spheres just apart", &sphere, at0, &sphere, at(1.001f, 0, 0), false},
        {"sphere at a capsule's end", &capsule, at0, &sphere, at(0, 1.249f, 0), true},
        {"sphere past a capsule's end", &capsule, at0, &sphere, at(0, 1.251f, 0), false},
        {"sphere beside a capsule", &capsule, at0, &sphere, at(0.749f, 0.5f, 0), true},
        {"crossed capsules touching", &capsule, at0, &capsuleZ, at(0.499f, 0, 0), true},
        {"crossed capsules apart", &capsule, at0, &capsuleZ, at(0.501f, 0, 0), false},
        {"parallel capsules end to end", &capsule, at0, &capsule, at(0, 1.499f, 0), true},
        {"sphere on a box face", &box, at0, &sphere, at(1.499f, 0, 0), true},
        {"sphere off a box face", &box, at0, &sphere, at(1.501f, 0, 0), false},
        {"sphere inside a box", &box, at0, &sphere, at(0.2f, 0.1f, 0), true},
        {"sphere at a sharp corner, off the rounded one", &box, at0, &sphere,
         at(corner - 0.001f, corner - 0.001f, corner - 0.001f), false},
        {"sphere at the rounded corner", &box, at0, &sphere,
         at(rounded - 0.001f, rounded - 0.001f, rounded - 0.001f), true},
        {"capsule end on a box face", &box, at0, &capsule, at(0, 1.749f, 0), true},
        {"capsule lying along a box edge, off the rounding", &box, at0, &capsuleZ,
         at(1.0f + 0.25f / std::sqrt(2.0f), 1.0f + 0.25f / std::sqrt(2.0f), 0), false},
        {"capsule through a box", &box, at0, &capsuleZ, at(0, 0, 1.2f), true},
        {"boxes corner to corner, sharp", &box, at0, &box, at(1.999f, 1.999f, 1.999f), true},
        {"boxes apart", &box, at0, &box, at(2.001f, 0, 0), false},
        {"box turned onto its edge beside another", &box, at0, &box,
         btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_PI / 4), btVector3(2.4f, 0, 0)), true},
        {"box turned onto its edge, apart", &box, at0, &box,
         btTransform(btQuaternion(btVector3(0, 0, 1), SIMD_PI / 4), btVector3(2.42f, 0, 0)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(physics::ShapesOverlap(c.a, c.ta, c.b, c.tb), c.touching) << c.what;
        // Each kind of pair is asked both ways round, since the answer must not depend on which
        // shape is given first.
        EXPECT_EQ(physics::ShapesOverlap(c.b, c.tb, c.a, c.ta), c.touching) << c.what << " (swapped)";
    }
}

}  // namespace
}  // namespace eng
