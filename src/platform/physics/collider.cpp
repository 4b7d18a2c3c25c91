/*
 * Connects collider and rigid body components to their world's physics and lists their editable
 * fields for reflection. The enable, disable and destroy hooks hand the component to the
 * PhysicsSystem of its world, and do nothing when there is none. Body setters write the
 * component's own copy first and then the physics world if the body has an id there; the velocity
 * getters prefer the physics world and fall back on that copy.
 */
#include "platform/physics/collider.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/physics/physics_system.h"

namespace eng {

Rigidbody* Collider::attachedRigidbody() const {
    // The search starts at the collider's own object, so a body there wins over one on a parent. A
    // body that is not live is passed over and the climb goes on.
    for (Entity* e = &entity(); e; e = e->parent())
        if (Rigidbody* b = e->Get<Rigidbody>(); b && b->IsLive()) return b;
    return nullptr;
}

void Collider::OnEnable() {
    if (PhysicsSystem* p = PhysicsSystem::Of(world())) p->Enable(*this);
}

void Collider::OnDisable() {
    if (PhysicsSystem* p = PhysicsSystem::Of(world())) p->Disable(*this);
}

void Collider::OnDestroy() {
    // Destruction calls Remove, where switching off calls Disable.
    if (PhysicsSystem* p = PhysicsSystem::Of(world())) p->Remove(*this);
}

void Collider::Describe(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger)
        .Doc("true: reports overlaps and stops nothing")
        .Field("center", &Collider::center)
        .Doc("middle of the shape in the object's frame, in units");
}

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>().Field("size", &BoxCollider::size, AtLeast(0)).Doc("edge lengths of the box, in units");
}

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>().Field("radius", &SphereCollider::radius, AtLeast(0)).Doc("radius, in units");
}

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius, AtLeast(0))
        .Doc("radius, in units")
        .Field("height", &CapsuleCollider::height, AtLeast(0))
        .Doc("whole height with the caps, in units")
        .Field("direction", &CapsuleCollider::direction, Between(0, 2))
        .Doc("axis of the capsule: 0 x, 1 y, 2 z");
}

// The mass limit belongs to the described field only: code can still assign the public member
// directly, so AddImpulse checks it again. Velocity is a property, so that setting it runs
// SetVelocity and reaches the physics world.
void Rigidbody::Describe(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass, Above(0))
        .Doc("mass of the body; a heavier one is pushed less")
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Doc("true: moved by code only, not by forces")
        .Field("useGravity", &Rigidbody::useGravity)
        .Doc("true: gravity pulls the body down")
        .Field("freezeRotationX", &Rigidbody::freezeRotationX)
        .Doc("true: collisions do not turn the body about x")
        .Field("freezeRotationY", &Rigidbody::freezeRotationY)
        .Doc("true: collisions do not turn the body about y")
        .Field("freezeRotationZ", &Rigidbody::freezeRotationZ)
        .Doc("true: collisions do not turn the body about z")
        .Field("freezePositionX", &Rigidbody::freezePositionX)
        .Doc("true: the body does not move along x")
        .Field("freezePositionY", &Rigidbody::freezePositionY)
        .Doc("true: the body does not move along y")
        .Field("freezePositionZ", &Rigidbody::freezePositionZ)
        .Doc("true: the body does not move along z")
        .Property("velocity", &Rigidbody::velocity, &Rigidbody::SetVelocity)
        .Doc("speed and direction of the body, in units per second");
}

namespace {
// Null when the world has no physics system or the body has no id yet; callers then work on the
// component's own copy alone.
PhysicsWorld* WorldOf(const Rigidbody& b) {
    PhysicsSystem* p = PhysicsSystem::Of(b.world());
    return p && b.id() ? &p->physics() : nullptr;
}
}  // namespace

Vec3 Rigidbody::velocity() const {
    PhysicsWorld* w = WorldOf(*this);
    return w ? w->Velocity(id_) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 v) {
    velocity_ = v;
    if (PhysicsWorld* w = WorldOf(*this)) w->SetVelocity(id_, v);
}

Vec3 Rigidbody::angularVelocity() const {
    PhysicsWorld* w = WorldOf(*this);
    return w ? w->AngularVelocity(id_) : angular_;
}

void Rigidbody::SetAngularVelocity(Vec3 v) {
    angular_ = v;
    if (PhysicsWorld* w = WorldOf(*this)) w->SetAngularVelocity(id_, v);
}

void Rigidbody::SetKinematic(bool on) {
    // The flag and its pushed copy change together, so they agree with what the physics world is
    // told on the next line.
    isKinematic = pushedKinematic_ = on;
    if (PhysicsWorld* w = WorldOf(*this)) w->SetKinematic(id_, on);
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity = pushedGravity_ = on;
    if (PhysicsWorld* w = WorldOf(*this)) w->SetUseGravity(id_, on);
}

void Rigidbody::AddImpulse(Vec3 impulse) {
    // The mass check also keeps the division below from dividing by zero.
    if (isKinematic || mass <= 0) return;
    // With mass 2 and velocity 1 along x, an impulse of 6 gives 1 + 6 / 2 = 4. Outside the physics
    // world the sum builds up in velocity_.
    SetVelocity(velocity() + impulse / mass);
}

void Rigidbody::OnEnable() {
    if (PhysicsSystem* p = PhysicsSystem::Of(world())) p->Enable(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsSystem* p = PhysicsSystem::Of(world())) p->Disable(*this);
}

void Rigidbody::OnDestroy() {
    // A body has no separate removal: destroying it makes the same call as disabling it.
    if (PhysicsSystem* p = PhysicsSystem::Of(world())) p->Disable(*this);
}

}  // namespace eng
