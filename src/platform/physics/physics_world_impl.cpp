// Colliders and bodies: how each stands in Bullet, kept right as they change.
#include "platform/physics/physics_world_impl.h"

#include <cmath>

#include "platform/base/portable_math.h"

namespace eng {

using physics::Placement;
using physics::ToBt;
using ColliderRec = PhysicsWorld::Impl::ColliderRec;
using BodyRec = PhysicsWorld::Impl::BodyRec;

namespace {

btTransform Offset(const ColliderRec& c) {
    return btTransform(btQuaternion::getIdentity(), c.centerOffset);
}

// Bullet damps as v *= (1 - d)^dt; this d gives the exponential decay exp(-drag * dt).
float DampingFor(float drag) {
    return drag <= 0 ? 0.0f : 1.0f - Exp(-drag);
}

}  // namespace

physics::DynamicPart::DynamicPart()
    : rb(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &pointShape,
                                                  btVector3(0.001f, 0.001f, 0.001f))) {
    rb.forceActivationState(DISABLE_DEACTIVATION);
    rb.setFriction(0.6f);
    rb.setUserPointer(nullptr);
}

PhysicsWorld::Impl::Impl(const Settings& s) : settings(s) {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = s.pairPoolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = s.pairPoolSize;
    config = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<physics::PairDispatcher>(config.get(), s.pairPoolSize);
    dispatcher->setNearCallback(physics::NearCallback);
    broadphase = std::make_unique<physics::LayeredBroadphase>(layers, s.pairPoolSize);
    physics::PresizePairCache(*broadphase->getOverlappingPairCache(), *dispatcher, s.pairPoolSize);
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<physics::SimulationWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                       config.get());
    world->setGravity(ToBt(s.gravity));
}

PhysicsWorld::Impl::~Impl() {
    // Drop every contact pair in one pass; the world's own teardown would search the
    // pair cache once per collider.
    btOverlappingPairCache* pairs = broadphase->getOverlappingPairCache();
    for (int i = pairs->getNumOverlappingPairs() - 1; i >= 0; --i) {
        btBroadphasePair& p = pairs->getOverlappingPairArray()[i];
        pairs->removeOverlappingPair(p.m_pProxy0, p.m_pProxy1, dispatcher.get());
    }
    world.reset();
}

// --- Shapes and filters

void PhysicsWorld::Impl::BuildShape(ColliderRec& c) {
    if (c.shape) {
        c.shape->~btConvexInternalShape();
        c.shape = nullptr;
    }
    const Vec3 s = glm::abs(c.scale);
    const ShapeDesc& d = c.desc;
    constexpr float kTiny = 1e-4f;
    switch (d.kind) {
        case ShapeKind::Box: {
            Vec3 half = glm::max(d.size * s * 0.5f, Vec3(kTiny));
            c.shape = new (c.shapeBytes) btBoxShape(ToBt(half));
            break;
        }
        case ShapeKind::Sphere: {
            float r = std::max(d.radius * std::max({s.x, s.y, s.z}), kTiny);
            c.shape = new (c.shapeBytes) btSphereShape(r);
            break;
        }
        case ShapeKind::Capsule: {
            ENG_ASSERT(d.axis >= 0 && d.axis <= 2, "capsule axis must be 0, 1 or 2");
            const int a = d.axis;
            float radial = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            float r = std::max(d.radius * radial, kTiny);
            float cylinder = std::max(d.height * s[a] - 2 * r, 0.0f);
            if (a == 0) {
                c.shape = new (c.shapeBytes) btCapsuleShapeX(r, cylinder);
            } else if (a == 1) {
                c.shape = new (c.shapeBytes) btCapsuleShape(r, cylinder);
            } else {
                c.shape = new (c.shapeBytes) btCapsuleShapeZ(r, cylinder);
            }
            break;
        }
    }
    c.centerOffset = ToBt(d.center * c.scale);
    c.zeroCenter = c.centerOffset.isZero();
    c.object.setCollisionShape(c.shape);
    SetLocal(c, c.local);
}

void PhysicsWorld::Impl::SetGroup(btCollisionObject& o, uint32_t group, uint32_t mask) {
    o.setUserIndex2(static_cast<int>(group));
    if (btBroadphaseProxy* proxy = o.getBroadphaseHandle()) {
        proxy->m_collisionFilterGroup = static_cast<int>(group);
        proxy->m_collisionFilterMask = static_cast<int>(mask);
    }
}

void PhysicsWorld::Impl::SetLocal(ColliderRec& c, const btTransform& local) {
    c.local = local;
    c.localOffset = local * Offset(c);
    c.plainOffset =
        c.localOffset.getOrigin().isZero() && c.localOffset.getBasis() == btMatrix3x3::getIdentity();
}

uint32_t PhysicsWorld::Impl::GroupFor(const ColliderRec& c) const {
    uint32_t g = static_cast<uint32_t>(c.layer);
    if (c.trigger) g |= physics::kTriggerBit;
    if (const BodyRec* b = c.body) {
        g |= physics::kBodyBit | ((b->id.slot.index + 1) << physics::kBodyShift);
        if (!b->kinematic) g |= physics::kDynamicBit;
    }
    if (!c.enabled) g |= physics::kParkedBit;
    return g;
}

btTransform PhysicsWorld::Impl::BodyFrame(const BodyRec& b) const {
    if (b.Simulated()) return b.dyn->rb.getWorldTransform() * b.dyn->rbOffset.inverse();
    return b.pose;
}

// A body-less collider's object stands at its frame times the centre offset (its local
// pose is the identity); an attached one's at the body frame times local times offset.
btTransform PhysicsWorld::Impl::ColliderFrame(const ColliderRec& c) const {
    if (c.body) return BodyFrame(*c.body) * c.local;
    const btTransform& t = c.object.getWorldTransform();
    return c.zeroCenter ? t : t * Offset(c).inverse();
}

btTransform PhysicsWorld::Impl::ObjectTransform(const ColliderRec& c) const {
    if (!c.body) return c.object.getWorldTransform();
    return c.plainOffset ? BodyFrame(*c.body) : BodyFrame(*c.body) * c.localOffset;
}

void PhysicsWorld::Impl::RefreshBounds(ColliderRec& c) {
    // A parked collider's bounds are brought up to date when it comes back.
    if (!c.inWorld || !c.enabled) return;
    // What the Bullet world's own update does for a static object (these all are), its
    // contact margin included, without going through it and the broadphase's virtual call.
    btVector3 min, max;
    c.object.getCollisionShape()->getAabb(c.object.getWorldTransform(), min, max);
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    min -= margin;
    max += margin;
    broadphase->setAabb(c.object.getBroadphaseHandle(), min, max, dispatcher.get());
}

void PhysicsWorld::Impl::UpdateOwnTransform(ColliderRec& c, const btTransform& base) {
    if (c.plainOffset) {
        c.object.setWorldTransform(base);
    } else {
        c.object.setWorldTransform(base * c.localOffset);
    }
    RefreshBounds(c);
}

void PhysicsWorld::Impl::PlaceOwn(ColliderRec& c) {
    c.placement = Placement::Own;
    c.childIndex = -1;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object.setCollisionFlags(flags);
    c.object.setUserPointer(&c);
    c.object.setWorldTransform(ObjectTransform(c));
    const uint32_t group = GroupFor(c);
    const uint32_t mask = layers.InteractionMask(c.layer);
    SetGroup(c.object, group, mask);
    if (!c.inWorld) {
        c.object.forceActivationState(ISLAND_SLEEPING);  // Bullet leaves its bounds alone
        world->addCollisionObject(&c.object, static_cast<int>(group), static_cast<int>(mask));
        c.inWorld = true;
        if (!c.enabled) Park(c);
        return;
    }
    // Touching the bounds puts it back among the moving proxies, so the broadphase looks
    // for its pairs again under the new filter words.
    if (c.enabled) {
        RefreshBounds(c);
    } else {
        Park(c);
    }
}

// Pooled objects spend most of their time switched off. Left where they were, their bounds
// would keep crowding the broadphase's tree there and every pass over it would visit them;
// taking them out of Bullet costs a search of every pair each time. So they wait far off,
// each at a spot of its own, where the tree never finds them near anything.
void PhysicsWorld::Impl::Park(ColliderRec& c) {
    constexpr btScalar kFar = 1e6f, kSpacing = 4;
    const uint32_t i = c.id.slot.index;
    const btVector3 at(kFar + kSpacing * static_cast<btScalar>(i % 1024), kFar,
                       kFar + kSpacing * static_cast<btScalar>(i / 1024));
    world->getBroadphase()->setAabb(c.object.getBroadphaseHandle(), at, at + btVector3(1, 1, 1),
                                    dispatcher.get());
}

void PhysicsWorld::Impl::Unplace(ColliderRec& c) {
    if (!c.inWorld) return;
    world->removeCollisionObject(&c.object);
    c.inWorld = false;
}

// --- Bodies

void PhysicsWorld::Impl::ApplyBodyProps(BodyRec& b) {
    btRigidBody& rb = b.dyn->rb;
    btVector3 inertia(0, 0, 0);
    rb.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
    rb.setMassProps(b.mass, inertia);
    rb.setLinearFactor(
        btVector3(b.freezePosition[0] ? 0 : 1, b.freezePosition[1] ? 0 : 1, b.freezePosition[2] ? 0 : 1));
    rb.setAngularFactor(
        btVector3(b.freezeRotation[0] ? 0 : 1, b.freezeRotation[1] ? 0 : 1, b.freezeRotation[2] ? 0 : 1));
    rb.updateInertiaTensor();
    if (b.useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(world->getGravity());
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    rb.setDamping(DampingFor(b.drag), DampingFor(b.angularDrag));
    // Bullet's factors only scale forces and impulses; locked axes must not keep speed either.
    rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
    rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
}

void PhysicsWorld::Impl::RemoveDynamic(BodyRec& b) {
    if (!b.Simulated()) return;
    physics::DynamicPart& d = *b.dyn;
    b.pose = BodyFrame(b);
    b.velocity = d.rb.getLinearVelocity();
    b.angularVelocity = d.rb.getAngularVelocity();
    world->removeRigidBody(&d.rb);
    d.inWorld = false;
    d.rbOffset = btTransform::getIdentity();
    for (ColliderRec* c : d.parts) c->placement = Placement::Out;
    d.parts.clear();
}

// Switching an object on adds its body and then attaches each collider, and a gate adds hundreds of
// such objects in one frame: rebuilding at every change would insert each body into the broadphase
// several times, and objects stacked at one spot make every insert walk a deep branch of the tree.
// So changes only take the body out; it goes back once, when the world is next stepped or queried.
void PhysicsWorld::Impl::RebuildDynamic(BodyRec& b) {
    RemoveDynamic(b);
    if (b.rebuildPending) return;
    b.rebuildPending = true;
    pendingRebuild.push_back(b.id);
}

void PhysicsWorld::Impl::FlushRebuilds() {
    if (pendingRebuild.empty()) return;
    for (BodyId id : pendingRebuild) {
        BodyRec* b = bodies.Get(id.slot);
        if (!b || !b->rebuildPending) continue;  // removed since
        b->rebuildPending = false;
        if (!b->kinematic) RebuildNow(*b);
    }
    pendingRebuild.clear();
}

void PhysicsWorld::Impl::RebuildNow(BodyRec& b) {
    RemoveDynamic(b);
    if (!b.dyn) b.dyn = std::make_unique<physics::DynamicPart>();
    physics::DynamicPart& d = *b.dyn;
    btRigidBody& rb = d.rb;
    for (ColliderRec* c : b.colliders) {
        if (c->trigger) continue;
        Unplace(*c);
        c->placement = Placement::Out;
        c->childIndex = -1;
        if (c->enabled) d.parts.push_back(c);
    }
    uint32_t group =
        physics::kBodyBit | physics::kDynamicBit | ((b.id.slot.index + 1) << physics::kBodyShift);
    uint32_t mask = 0;
    btCollisionShape* shape = &d.pointShape;
    rb.setUserPointer(nullptr);
    if (d.parts.empty()) {
        group |= physics::kParkedBit;  // a point mass: moves, touches nothing
    } else if (d.parts.size() == 1) {
        ColliderRec& c = *d.parts[0];
        c.placement = Placement::BodySingle;
        d.rbOffset = c.localOffset;
        shape = c.shape;
        group |= static_cast<uint32_t>(c.layer);
        mask = layers.InteractionMask(c.layer);
        rb.setUserPointer(&c);
    } else {
        if (!d.compound) d.compound = std::make_unique<btCompoundShape>();
        for (int i = d.compound->getNumChildShapes() - 1; i >= 0; --i) d.compound->removeChildShapeByIndex(i);
        uint32_t layerBits = 0;
        for (size_t i = 0; i < d.parts.size(); ++i) {
            ColliderRec& c = *d.parts[i];
            c.placement = Placement::BodyChild;
            c.childIndex = static_cast<int>(i);
            d.compound->addChildShape(c.localOffset, c.shape);
            layerBits |= 1u << c.layer;
            mask |= layers.InteractionMask(c.layer);
        }
        group |= physics::kCompoundBit;
        rb.setUserIndex3(static_cast<int>(layerBits));
        rb.setUserPointer(&b);
        shape = d.compound.get();
    }
    rb.setCollisionShape(shape);
    rb.setUserIndex2(static_cast<int>(group));
    rb.setCenterOfMassTransform(b.pose * d.rbOffset);
    rb.setLinearVelocity(b.velocity);
    rb.setAngularVelocity(b.angularVelocity);
    ApplyBodyProps(b);
    world->addRigidBody(&rb, static_cast<int>(group), static_cast<int>(mask));
    d.inWorld = true;
    for (ColliderRec* c : b.colliders) {
        if (c->trigger) PlaceOwn(*c);
    }
}

void PhysicsWorld::Impl::PlaceBodyColliders(BodyRec& b) {
    if (!b.kinematic) {
        RebuildDynamic(b);
        return;
    }
    for (ColliderRec* c : b.colliders) PlaceOwn(*c);
}

void PhysicsWorld::Impl::RefreshCollider(ColliderRec& c) {
    if (IsDynamic(c.body) && (!c.trigger || c.placement != Placement::Own)) {
        RebuildDynamic(*c.body);
    } else {
        PlaceOwn(c);
    }
}

// Keeps `simulated` in creation order by placing or dropping one body, so a burst of new
// bodies costs a binary search each instead of a sort of the whole list.
void PhysicsWorld::Impl::UpdateSimulated(const BodyRec& b, bool member) {
    auto at = std::lower_bound(simulated.begin(), simulated.end(), b.creation,
                               [this](BodyId x, uint32_t creation) { return B(x).creation < creation; });
    bool present = at != simulated.end() && *at == b.id;
    if (member && !present) simulated.insert(at, b.id);
    if (!member && present) simulated.erase(at);
}

void PhysicsWorld::Impl::SyncDynamicAttachments() {
    for (BodyId id : simulated) {
        BodyRec& b = B(id);
        if (!b.Simulated()) continue;
        const btTransform frame = BodyFrame(b);
        for (ColliderRec* c : b.colliders) {
            if (c->placement == Placement::Own) UpdateOwnTransform(*c, frame);
        }
    }
}

}  // namespace eng
