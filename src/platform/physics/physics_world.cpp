// The public face of the physics world: colliders, bodies and their settings, checked at the edge and
// handed to the Bullet bookkeeping in physics_world_impl.cpp.
#include "platform/physics/physics_world.h"

#include "platform/physics/physics_world_impl.h"

namespace eng {

using physics::FromBt;
using physics::Placement;
using physics::ToBt;
using ColliderRec = PhysicsWorld::Impl::ColliderRec;
using BodyRec = PhysicsWorld::Impl::BodyRec;

namespace {

// Layers run from 0 to 31, one for each bit of a 32-bit layer mask, so -1 and 32 both fail.
bool ValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

}  // namespace

// --- Public: layers

PhysicsWorld::PhysicsWorld() : PhysicsWorld(Settings{}) {}
PhysicsWorld::PhysicsWorld(const Settings& settings) : impl_(std::make_unique<Impl>(settings)) {}
// Defaulted here rather than in the header because unique_ptr needs the full Impl type to destroy
// it.
PhysicsWorld::~PhysicsWorld() = default;

const LayerMatrix& PhysicsWorld::Layers() const {
    return impl_->layers;
}

// A new matrix reaches what is already in the world in two passes: simulated bodies are rebuilt
// along with the colliders that are part of them, then colliders placed on their own are placed
// again. Colliders that are out of the world need nothing until they are placed.
void PhysicsWorld::SetLayers(const LayerMatrix& layers) {
    Impl& w = *impl_;
    w.layers = layers;
    w.bodies.ForEach([&w](BodyRec& b) {
        if (b.Simulated()) w.RebuildDynamic(b);
    });
    w.colliders.ForEach([&w](ColliderRec& c) {
        if (c.placement == Placement::Own) w.PlaceOwn(c);
    });
}

// Edits a copy and goes through SetLayers, so each call walks all bodies and colliders. To change
// several pairs, fill a LayerMatrix and call SetLayers once.
void PhysicsWorld::SetInteracts(int layerA, int layerB, bool interacts) {
    LayerMatrix next = impl_->layers;
    next.SetInteracts(layerA, layerB, interacts);
    SetLayers(next);
}

// --- Public: colliders

ColliderId PhysicsWorld::AddCollider(const ColliderDesc& desc) {
    ENG_ASSERT(ValidLayer(desc.layer), "collider layer out of range");
    Impl& w = *impl_;
    SlotId slot;
    ColliderRec& c = w.colliders.Add(slot);
    c.id = ColliderId{slot};
    // The counter only goes up, while slots can be used again, so event order rests on this number
    // and not on the slot.
    c.creation = w.nextColliderCreation++;
    w.SetEpoch(c);
    c.desc = desc.shape;
    c.scale = desc.scale;
    c.layer = desc.layer;
    c.trigger = desc.isTrigger;
    c.enabled = desc.enabled;
    c.userValue = desc.userValue;
    c.object.setFriction(0.6f);
    // From here the order matters: the shape is built from the desc and scale set above, the
    // transform needs the shape's centre offset, and placing comes last so that the collider
    // enters the world with both in place.
    w.BuildShape(c);
    w.UpdateOwnTransform(c, ToBt(desc.pose.position, desc.pose.rotation));
    w.PlaceOwn(c);
    return c.id;
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
    Impl& w = *impl_;
    ColliderRec& c = w.C(id);
    // The collider leaves the body's list before the rebuild, so the new rigid body is made
    // without it. A kinematic body has no rigid body to rebuild, and a collider placed on its own
    // was never part of one.
    if (BodyRec* b = c.body) {
        std::erase(b->colliders, &c);
        c.body = nullptr;
        if (!b->kinematic && c.placement != Placement::Own) w.RebuildDynamic(*b);
    }
    w.Unplace(c);
    // Epochs are kept by slot index, so the entry is reset before the slot is given back for
    // another collider to take.
    w.epochs[id.slot.index] = {};
    w.colliders.Remove(id.slot);
}

bool PhysicsWorld::Contains(ColliderId id) const {
    return impl_->colliders.Get(id.slot) != nullptr;
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
    ColliderRec& c = impl_->C(id);
    // Setting the same value again must not touch the epoch, or pairs that are still overlapping
    // would start afresh.
    if (c.enabled == enabled) return;
    c.enabled = enabled;
    // Only switching off moves the epoch on. That cuts the collider off from the pairs it had, so
    // switching it on again while overlapping gives a new enter and the disable itself gives no
    // leave.
    if (!enabled) {
        ++c.epoch;
        impl_->SetEpoch(c);
    }
    impl_->RefreshCollider(c);
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
    return impl_->C(id).enabled;
}

void PhysicsWorld::SetTrigger(ColliderId id, bool isTrigger) {
    ColliderRec& c = impl_->C(id);
    if (c.trigger == isTrigger) return;
    c.trigger = isTrigger;
    // Moved on in both directions, since pairs found as a trigger mean nothing for a solid
    // collider and the other way round.
    ++c.epoch;
    impl_->SetEpoch(c);
    impl_->RefreshCollider(c);
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
    return impl_->C(id).trigger;
}

void PhysicsWorld::SetLayer(ColliderId id, int layer) {
    ENG_ASSERT(ValidLayer(layer), "collider layer out of range");
    ColliderRec& c = impl_->C(id);
    if (c.layer == layer) return;
    c.layer = layer;
    // The epoch stays as it is here, unlike in SetTrigger: a change of layer alone does not mark
    // the collider's pairs as new.
    impl_->RefreshCollider(c);
}

int PhysicsWorld::Layer(ColliderId id) const {
    return impl_->C(id).layer;
}

void PhysicsWorld::SetShape(ColliderId id, const ShapeDesc& shape) {
    Impl& w = *impl_;
    ColliderRec& c = w.C(id);
    // Bullet keeps a per-pair algorithm chosen by shape kind: drop them before the swap.
    if (c.inWorld) {
        w.broadphase->getOverlappingPairCache()->cleanProxyFromPairs(c.object.getBroadphaseHandle(),
                                                                     w.dispatcher.get());
    }
    // Read before the rebuild, because the Bullet object sits at the frame times the shape's
    // centre offset. With the frame at x = 5 and the centre at 1 the object is at 6; a new centre
    // of 3 must put it at 8, with the frame still at 5.
    const btTransform frame = w.ColliderFrame(c);
    c.desc = shape;
    w.BuildShape(c);
    // A collider on a body takes its frame from the body, so only a free one has to be given its
    // old frame back.
    if (!c.body) w.UpdateOwnTransform(c, frame);
    w.RefreshCollider(c);
}

const ShapeDesc& PhysicsWorld::Shape(ColliderId id) const {
    return impl_->C(id).desc;
}

void PhysicsWorld::SetPose(ColliderId id, Vec3 position, Quat rotation, Vec3 scale) {
    Impl& w = *impl_;
    ColliderRec& c = w.C(id);
    const btTransform frame = ToBt(position, rotation);
    // Building a shape is the costly part, so a plain move skips it. The comparison is exact: the
    // slightest difference in scale counts as a rescale.
    const bool rescaled = scale != c.scale;
    if (rescaled) {
        c.scale = scale;
        w.BuildShape(c);
    }
    BodyRec* b = c.body;
    if (!b) {
        w.UpdateOwnTransform(c, frame);
        return;
    }
    const btTransform bodyFrame = w.BodyFrame(*b);
    // The offset that puts the collider at the asked pose while the body stays put: body at x = 10
    // and collider at x = 13, both unrotated, gives a local x of 3.
    w.SetLocal(c, bodyFrame.inverse() * frame);
    switch (c.placement) {
        case Placement::Own:
            // Takes the body's frame and not the collider's, since SetLocal has already put the
            // offset into localOffset; passing `frame` would apply it twice.
            w.UpdateOwnTransform(c, bodyFrame);
            break;
        case Placement::Out:
            // Nothing in the world to move; the offset stored above is used once the collider is
            // placed again.
            break;
        case Placement::BodySingle:
            if (rescaled) {
                w.RebuildDynamic(*b);
            } else {
                // The rigid body uses this one collider's shape directly, so its centre of mass
                // sits at the collider's offset. rbOffset has to change with it, because
                // SetBodyPose places the rigid body from that value.
                b->dyn->rbOffset = c.localOffset;
                b->dyn->rb.setCenterOfMassTransform(bodyFrame * c.localOffset);
                w.world->updateSingleAabb(&b->dyn->rb);
            }
            break;
        case Placement::BodyChild:
            if (rescaled) {
                w.RebuildDynamic(*b);
            } else {
                // Only the child moves inside the compound, but the bounds of the whole body may
                // change, so the broadphase is told at once and queries see the new pose before
                // the next step.
                b->dyn->compound->updateChildTransform(c.childIndex, c.localOffset);
                w.world->updateSingleAabb(&b->dyn->rb);
            }
            break;
    }
}

Pose PhysicsWorld::ColliderPose(ColliderId id) const {
    return FromBt(impl_->ColliderFrame(impl_->C(id)));
}
Vec3 PhysicsWorld::Scale(ColliderId id) const {
    return impl_->C(id).scale;
}
void PhysicsWorld::SetReportsStay(ColliderId id, bool reports) {
    impl_->C(id).reportsStay = reports;
}
bool PhysicsWorld::ReportsStay(ColliderId id) const {
    return impl_->C(id).reportsStay;
}
void PhysicsWorld::SetUserValue(ColliderId id, uint64_t value) {
    impl_->C(id).userValue = value;
}
uint64_t PhysicsWorld::UserValue(ColliderId id) const {
    return impl_->C(id).userValue;
}

BodyId PhysicsWorld::BodyOf(ColliderId id) const {
    const BodyRec* b = impl_->C(id).body;
    return b ? b->id : BodyId{};
}

uint32_t PhysicsWorld::CreationIndex(ColliderId id) const {
    return impl_->C(id).creation;
}

// --- Public: bodies

BodyId PhysicsWorld::AddBody(const BodyDesc& desc) {
    ENG_ASSERT(desc.isKinematic || desc.mass > 0, "a non-kinematic body needs a positive mass");
    Impl& w = *impl_;
    SlotId slot;
    BodyRec& b = w.bodies.Add(slot);
    ENG_ASSERT(slot.index < physics::kMaxBodySlots, "too many bodies");
    b.id = BodyId{slot};
    b.creation = w.nextBodyCreation++;
    // Takes over a list left by RemoveBody, with its memory, so that adding and removing bodies in
    // turn need not allocate each time.
    if (!w.spareColliderLists.empty()) {
        b.colliders = std::move(w.spareColliderLists.back());
        w.spareColliderLists.pop_back();
    }
    // A kinematic body may come with mass 0. It gets 1 instead, so a later SetKinematic(false)
    // finds a positive mass.
    b.mass = desc.mass > 0 ? desc.mass : 1.0f;
    b.kinematic = desc.isKinematic;
    b.useGravity = desc.useGravity;
    b.drag = desc.drag;
    b.angularDrag = desc.angularDrag;
    for (int i = 0; i < 3; ++i) {
        b.freezeRotation[i] = desc.freezeRotation[i];
        b.freezePosition[i] = desc.freezePosition[i];
    }
    b.pose = ToBt(desc.pose.position, desc.pose.rotation);
    b.velocity = ToBt(desc.velocity);
    b.angularVelocity = ToBt(desc.angularVelocity);
    // Kinematic bodies get no rigid body and stay off the simulated list. Pose and velocities are
    // stored above first, for the rebuild to start from.
    if (!b.kinematic) {
        w.RebuildDynamic(b);
        w.UpdateSimulated(b, true);
    }
    return b.id;
}

void PhysicsWorld::RemoveBody(BodyId id) {
    Impl& w = *impl_;
    BodyRec& b = w.B(id);
    const bool wasSimulated = !b.kinematic;
    // The loop below works from b.pose, so it counts on that being current once the rigid body is
    // gone.
    w.RemoveDynamic(b);
    for (ColliderRec* c : b.colliders) {
        // The world frame is taken before the local offset is cleared: body at x = 10 with local x
        // = 3 leaves the collider at 13. After SetLocal with identity, localOffset holds just the
        // shape's own centre.
        const btTransform frame = b.pose * c->local;
        c->body = nullptr;
        w.SetLocal(*c, btTransform::getIdentity());
        c->object.setWorldTransform(frame * c->localOffset);
        w.PlaceOwn(*c);
    }
    if (wasSimulated) w.UpdateSimulated(b, false);
    // clear() keeps the capacity, which is what makes the list worth handing to the next AddBody.
    b.colliders.clear();
    w.spareColliderLists.push_back(std::move(b.colliders));
    w.bodies.Remove(id.slot);
}

bool PhysicsWorld::Contains(BodyId id) const {
    return impl_->bodies.Get(id.slot) != nullptr;
}

void PhysicsWorld::AttachCollider(BodyId body, ColliderId collider, Vec3 localPosition, Quat localRotation) {
    Impl& w = *impl_;
    ColliderRec& c = w.C(collider);
    // This also runs when the old body is the new one: the collider then moves to the end of that
    // body's list.
    if (BodyRec* old = c.body) {
        // Straight from one body to the next: placing it on its own in between would insert it
        // into the broadphase only to take it out again.
        std::erase(old->colliders, &c);
        c.body = nullptr;
        if (!old->kinematic && c.placement != Placement::Own) w.RebuildDynamic(*old);
    }
    BodyRec& b = w.B(body);
    c.body = &b;
    w.SetLocal(c, ToBt(localPosition, localRotation));
    b.colliders.push_back(&c);
    w.RefreshCollider(c);
}

void PhysicsWorld::DetachCollider(ColliderId collider) {
    Impl& w = *impl_;
    ColliderRec& c = w.C(collider);
    BodyRec* b = c.body;
    if (!b) return;
    // Must be read while the body is still set, since the frame of an attached collider depends on
    // it.
    const btTransform frame = w.ColliderFrame(c);
    std::erase(b->colliders, &c);
    c.body = nullptr;
    w.SetLocal(c, btTransform::getIdentity());
    if (!b->kinematic && c.placement != Placement::Own) w.RebuildDynamic(*b);
    c.object.setWorldTransform(frame * c.localOffset);
    w.PlaceOwn(c);
}

void PhysicsWorld::CollidersOf(BodyId id, std::vector<ColliderId>& out) const {
    out.clear();
    for (const ColliderRec* c : impl_->B(id).colliders) out.push_back(c->id);
}

void PhysicsWorld::SetBodyPoses(std::span<const BodyPoseChange> changes) {
    // Setting a pose is a chain of cache misses (body record, its collider list, the
    // colliders' records, their broadphase proxies and tree nodes), each address read from the one
    // before: each is asked for a few bodies ahead, once the one before has arrived.
    constexpr size_t kRecord = 10, kList = 8, kColliders = 6, kProxies = 4, kNodes = 2;
    const Impl& w = *impl_;
    const size_t n = changes.size();
    // Gives null past the end of the list and for ids no longer live, so the look-ahead skips
    // those. SetBodyPose itself still needs a live id.
    auto at = [&](size_t i) { return i < n ? w.bodies.Get(changes[i].id.slot) : nullptr; };
    // Body 10, for example, has its record fetched at i = 0, its list at 2, its colliders at 4,
    // their proxies at 6 and the tree nodes at 8, and is set at 10. The first few bodies miss some
    // or all of these, which costs time but changes no result.
    for (size_t i = 0; i < n; ++i) {
        if (const BodyRec* b = at(i + kRecord)) PrefetchBytes(b, sizeof(BodyRec));
        if (const BodyRec* b = at(i + kList)) Prefetch(b->colliders.data());
        if (const BodyRec* b = at(i + kColliders))
            for (const ColliderRec* c : b->colliders) physics::PrefetchForMove(*c);
        if (const BodyRec* b = at(i + kProxies))
            for (const ColliderRec* c : b->colliders) Prefetch(c->object.getBroadphaseHandle());
        if (const BodyRec* b = at(i + kNodes))
            for (const ColliderRec* c : b->colliders)
                physics::LayeredBroadphase::PrefetchNode(c->object.getBroadphaseHandle());
        SetBodyPose(changes[i].id, changes[i].position, changes[i].rotation);
    }
}

void PhysicsWorld::SetBodyPose(BodyId id, Vec3 position, Quat rotation) {
    Impl& w = *impl_;
    BodyRec& b = w.B(id);
    b.pose = ToBt(position, rotation);
    if (b.Simulated()) {
        b.dyn->rb.setCenterOfMassTransform(b.pose * b.dyn->rbOffset);
        w.world->updateSingleAabb(&b.dyn->rb);
    }
    // Colliders that are part of the rigid body moved with it above. Those placed on their own,
    // such as all placed ones on a kinematic body, have to be carried along here.
    for (ColliderRec* c : b.colliders) {
        if (c->placement == Placement::Own) w.UpdateOwnTransform(*c, b.pose);
    }
}

Pose PhysicsWorld::BodyPose(BodyId id) const {
    return FromBt(impl_->BodyFrame(impl_->B(id)));
}

void PhysicsWorld::SetVelocity(BodyId id, Vec3 velocity) {
    BodyRec& b = impl_->B(id);
    b.velocity = ToBt(velocity);
    // The factor is 0 on a frozen axis: with y frozen, (1, 2, 3) goes in as (1, 0, 3). b.velocity
    // keeps the full value.
    if (b.Simulated()) b.dyn->rb.setLinearVelocity(b.velocity * b.dyn->rb.getLinearFactor());
}

Vec3 PhysicsWorld::Velocity(BodyId id) const {
    const BodyRec& b = impl_->B(id);
    // A step changes the velocity inside Bullet, so the stored one is only the answer while there
    // is no rigid body.
    return FromBt(b.Simulated() ? b.dyn->rb.getLinearVelocity() : b.velocity);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 radiansPerSecond) {
    BodyRec& b = impl_->B(id);
    b.angularVelocity = ToBt(radiansPerSecond);
    if (b.Simulated()) b.dyn->rb.setAngularVelocity(b.angularVelocity * b.dyn->rb.getAngularFactor());
}

Vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const BodyRec& b = impl_->B(id);
    return FromBt(b.Simulated() ? b.dyn->rb.getAngularVelocity() : b.angularVelocity);
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    BodyRec& b = w.B(id);
    if (b.kinematic == kinematic) return;
    // The rigid body goes while the flag still has its old value; the flag must then change before
    // the colliders are placed, as where they belong depends on it.
    w.RemoveDynamic(b);
    b.kinematic = kinematic;
    w.PlaceBodyColliders(b);
    w.UpdateSimulated(b, !kinematic);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    return impl_->B(id).kinematic;
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodyRec& b = impl_->B(id);
    b.useGravity = useGravity;
    // Without a rigid body the setting is just stored, and takes effect when one is built. SetMass
    // and SetFreeze work the same way.
    if (b.Simulated()) impl_->ApplyBodyProps(b);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
    return impl_->B(id).useGravity;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    // Holds for kinematic bodies too, as the mass is kept for when they become simulated.
    ENG_ASSERT(mass > 0, "mass must be positive");
    BodyRec& b = impl_->B(id);
    b.mass = mass;
    if (b.Simulated()) impl_->ApplyBodyProps(b);
}

float PhysicsWorld::Mass(BodyId id) const {
    return impl_->B(id).mass;
}

void PhysicsWorld::SetFreeze(BodyId id, const bool rotation[3], const bool position[3]) {
    BodyRec& b = impl_->B(id);
    for (int i = 0; i < 3; ++i) {
        b.freezeRotation[i] = rotation[i];
        b.freezePosition[i] = position[i];
    }
    if (b.Simulated()) impl_->ApplyBodyProps(b);
}

void PhysicsWorld::SetBodyUserValue(BodyId id, uint64_t value) {
    impl_->B(id).userValue = value;
}
uint64_t PhysicsWorld::BodyUserValue(BodyId id) const {
    return impl_->B(id).userValue;
}
std::span<const BodyId> PhysicsWorld::SimulatedBodies() const {
    // A view of the live list: adding or removing a simulated body, or SetKinematic, changes it,
    // so copy the ids before doing that in a loop.
    return impl_->simulated;
}

// --- Public: stepping

void PhysicsWorld::Step(float dt) {
    impl_->Step(dt);
}
std::span<const ContactEvent> PhysicsWorld::Events() const {
    // Also a view, of a list that belongs to the world; copy it if handling the events may lead to
    // another step.
    return impl_->events;
}

size_t PhysicsWorld::ColliderCount() const {
    return impl_->colliders.LiveCount();
}
size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.LiveCount();
}

}  // namespace eng
