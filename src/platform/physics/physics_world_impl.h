#pragma once
// Inside the physics world (shared by its source files only).
//
// Where a collider's shape lives in Bullet:
//  - Own: its own collision object. Body-less colliders, colliders of kinematic bodies,
//    and triggers of non-kinematic bodies (posed from the body after each step).
//    Disabling parks it far off (see Park), which costs nothing per pair.
//  - BodySingle: the only enabled solid collider of a non-kinematic body is that body's
//    own shape; the body's Bullet frame is the collider's centre.
//  - BodyChild: one part of the compound shape of a non-kinematic body with several.
//  - Out: a disabled solid collider of a non-kinematic body; not in Bullet at all.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/base/handle.h"
#include "platform/base/prefetch.h"
#include "platform/physics/layered_broadphase.h"
#include "platform/physics/physics_contacts.h"
#include "platform/physics/physics_filter.h"
#include "platform/physics/physics_record_pool.h"
#include "platform/physics/physics_simulation.h"
#include "platform/physics/physics_world.h"

namespace eng {

namespace physics {

enum class Placement : uint8_t { Own, BodySingle, BodyChild, Out };

inline btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(Vec3 p, Quat q) {
    return btTransform(ToBt(q), ToBt(p));
}
inline Pose FromBt(const btTransform& t) {
    return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

inline constexpr size_t kShapeBytes =
    std::max({sizeof(btBoxShape), sizeof(btSphereShape), sizeof(btCapsuleShape), sizeof(btCapsuleShapeX),
              sizeof(btCapsuleShapeZ)});

struct BodyRec;

struct ColliderRec {
    ColliderRec() = default;
    ColliderRec(const ColliderRec&) = delete;
    ColliderRec& operator=(const ColliderRec&) = delete;
    ~ColliderRec() {
        if (shape) shape->~btConvexInternalShape();
    }

    // Hot, in the order pushes and contact gathering read them.
    btCollisionObject object;  // user pointer: this record; user index 2: its filter group
    ColliderId id;
    uint32_t creation = 0;
    uint32_t epoch = 0;
    BodyRec* body = nullptr;
    Placement placement = Placement::Own;
    bool enabled = true;
    bool inWorld = false;  // `object` is added to the Bullet world
    bool trigger = false;
    bool reportsStay = true;
    bool plainOffset = true;  // localOffset is the identity
    bool zeroCenter = true;
    int layer = 0;
    int childIndex = -1;
    btTransform localOffset = btTransform::getIdentity();  // body (or world) frame -> shape
    btVector3 centerOffset{0, 0, 0};                       // centre x scale, in the frame
    // Cold.
    btTransform local = btTransform::getIdentity();  // frame relative to the body
    Vec3 scale{1};
    ShapeDesc desc;
    uint64_t userValue = 0;
    btConvexInternalShape* shape = nullptr;  // lives in shapeBytes
    alignas(16) unsigned char shapeBytes[kShapeBytes];
};

// The parts of a collider record that moving it reads: the Bullet object, the placement,
// the shape.
inline void PrefetchForMove(const ColliderRec& c) {
    PrefetchBytes(&c.object, sizeof(c.object));
    Prefetch(&c.placement);
    Prefetch(&c.shape);
    PrefetchBytes(c.shapeBytes, kShapeBytes);
}

// What only a non-kinematic body needs: its Bullet rigid body and how its solid
// colliders make up that body's shape.
struct DynamicPart {
    DynamicPart();
    btSphereShape pointShape{0.05f};  // stands in when nothing solid is attached
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderRec*> parts;                    // compound child index -> collider
    btTransform rbOffset = btTransform::getIdentity();  // body frame -> Bullet body frame
    btRigidBody rb;
    bool inWorld = false;
};

struct BodyRec {
    btTransform pose = btTransform::getIdentity();  // while kinematic; else read from the rigid body
    std::vector<ColliderRec*> colliders;            // attached, in attach order
    bool kinematic = false;
    bool useGravity = true;
    bool freezeRotation[3] = {false, false, false};
    bool freezePosition[3] = {false, false, false};
    float mass = 1;
    float drag = 0, angularDrag = 0.05f;
    BodyId id;
    uint32_t creation = 0;
    uint64_t userValue = 0;
    btVector3 velocity{0, 0, 0};  // kinematic bodies keep what they are given
    btVector3 angularVelocity{0, 0, 0};
    std::unique_ptr<DynamicPart> dyn;  // made when it first turns non-kinematic
    bool rebuildPending = false;       // out of Bullet until the next flush puts it back

    bool Simulated() const { return dyn && dyn->inWorld; }
};

}  // namespace physics

struct PhysicsWorld::Impl final : physics::PairJudge {
    explicit Impl(const Settings& settings);
    ~Impl();

    using ColliderRec = physics::ColliderRec;
    using BodyRec = physics::BodyRec;

    ColliderRec& C(ColliderId id) const {
        ColliderRec* r = colliders.Get(id.slot);
        ENG_ASSERT(r != nullptr, "stale or empty collider id");
        return *r;
    }
    BodyRec& B(BodyId id) const {
        BodyRec* r = bodies.Get(id.slot);
        ENG_ASSERT(r != nullptr, "stale or empty body id");
        return *r;
    }
    static bool IsDynamic(const BodyRec* b) { return b && !b->kinematic; }

    bool Unchanged(ColliderId id, uint32_t epoch) const override {
        return id.slot.index < epochs.size() && epochs[id.slot.index].generation == id.slot.generation &&
               epochs[id.slot.index].epoch == epoch;
    }
    void SetEpoch(const ColliderRec& c) {
        if (epochs.size() <= c.id.slot.index) epochs.resize(c.id.slot.index + 1);
        epochs[c.id.slot.index] = {c.id.slot.generation, c.epoch};
    }
    bool StillTouching(const physics::PairContact& pair) const override;
    // World bounds of a collider's shape as it stands in Bullet now.
    void ShapeBounds(const ColliderRec& c, btVector3& min, btVector3& max) const;

    // Shapes and filter words.
    void BuildShape(ColliderRec& c);
    uint32_t GroupFor(const ColliderRec& c) const;
    // Puts an Own collider's object in the world (or updates its filter) at its pose.
    void PlaceOwn(ColliderRec& c);
    void Unplace(ColliderRec& c);
    // Moves a disabled collider's bounds out of the way (they come back when it is enabled).
    void Park(ColliderRec& c);
    // Moves an Own collider's object to where its body (at `bodyFrame`) puts it.
    void UpdateOwnTransform(ColliderRec& c, const btTransform& bodyFrame);
    void RefreshBounds(ColliderRec& c);
    void SetLocal(ColliderRec& c, const btTransform& local);
    void SetFrame(ColliderRec& c, const btTransform& frame);
    void SetGroup(btCollisionObject& o, uint32_t group, uint32_t mask);
    btTransform ColliderFrame(const ColliderRec& c) const;
    btTransform ObjectTransform(const ColliderRec& c) const;

    // Bodies.
    btTransform BodyFrame(const BodyRec& b) const;
    // Takes a non-kinematic body out of Bullet to be rebuilt (after its colliders changed) at the
    // next flush; until then it reads and writes its pose and velocities as kept in its record.
    void RebuildDynamic(BodyRec& b);
    // Puts every body taken out by RebuildDynamic back; before each step and each query.
    void FlushRebuilds();
    void RebuildNow(BodyRec& b);
    void RemoveDynamic(BodyRec& b);
    void ApplyBodyProps(BodyRec& b);
    // Places every collider of a body after a change of kind or pose.
    void PlaceBodyColliders(BodyRec& b);
    void RefreshCollider(ColliderRec& c);
    void UpdateSimulated(const BodyRec& b, bool member);
    void SyncDynamicAttachments();

    // Stepping.
    void Step(float dt);
    void GatherContacts();
    void AddManifoldPairs(const btPersistentManifold* m);
    static ColliderRec* PartOf(const btCollisionObject* o, int childIndex);
    void FilterCompoundPoints(btPersistentManifold* m);

    Settings settings;
    LayerMatrix layers;
    uint32_t nextColliderCreation = 0;
    uint32_t nextBodyCreation = 0;

    // Bullet, in the order it must be built and (reversed) torn down.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<physics::PairDispatcher> dispatcher;
    std::unique_ptr<physics::LayeredBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    physics::PairFilter pairFilter;

    physics::RecordPool<ColliderRec> colliders;  // by slot index
    physics::RecordPool<BodyRec> bodies;
    // Per collider slot: generation and epoch, dense, for judging last step's pairs.
    struct EpochEntry {
        uint32_t generation = 0;
        uint32_t epoch = 0;
    };
    std::vector<EpochEntry> epochs;

    std::unique_ptr<physics::SimulationWorld> world;  // last: goes first

    // Pooled objects add and remove their bodies as they come and go: the lists of removed
    // bodies are kept for the next ones, so that costs no allocation once warm.
    std::vector<std::vector<ColliderRec*>> spareColliderLists;
    std::vector<BodyId> simulated;       // non-kinematic bodies by creation
    std::vector<BodyId> pendingRebuild;  // in the order they were taken out
    physics::ContactTracker tracker;
    std::vector<ContactEvent> events;
    btAlignedObjectArray<btPersistentManifold*> solverContacts;
    mutable std::vector<std::pair<uint32_t, ColliderId>> queryScratch;
};

}  // namespace eng
