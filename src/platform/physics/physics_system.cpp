#include "platform/physics/physics_system.h"

#include "platform/base/prefetch.h"
#include "platform/core/world.h"

namespace eng {
namespace {

uint64_t Pack(SlotId s) {
    return (uint64_t(s.index) << 32) | s.generation;
}
SlotId Unpack(uint64_t v) {
    return {uint32_t(v >> 32), uint32_t(v & 0xffffffffu)};
}

bool SameShape(const ShapeDesc& a, const ShapeDesc& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.axis == b.axis;
}

// Tells every live component of an object about a contact.
template <class Fn>
void Tell(Entity* e, Fn&& fn) {
    if (!e) return;
    EntityRef keep = e;
    for (size_t i = 0; keep && i < e->components().size(); ++i) {
        Component* c = e->components()[i].get();
        if (c->IsLive()) fn(*c);
    }
}

}  // namespace

template <class T>
void PhysicsSystem::SwapRemove(std::vector<T*>& list, T& item) {
    size_t i = item.listIndex_;
    if (i >= list.size() || list[i] != &item) return;
    list[i] = list.back();
    list[i]->listIndex_ = i;
    list.pop_back();
}

// The latest change of t and its ancestors below (not including) `stop`; the scale of the
// whole chain counts too, since it reshapes the collider.
uint64_t PhysicsSystem::StampBelow(const Transform& t, const Transform& stop) {
    uint64_t s = 0;
    for (const Transform* x = &t; x && x != &stop; x = x->parent()) s = std::max(s, x->stamp());
    return std::max(s, t.scaleChange());
}

PhysicsSystem::PhysicsSystem(World& world) : world_(world) {
    ConfigureLayers();
}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem* PhysicsSystem::Of(World& world) {
    return world.system<PhysicsSystem>();
}

void PhysicsSystem::ConfigureLayers() {
    if (layersVersion_ == world_.layerSettingsVersion) return;
    layersVersion_ = world_.layerSettingsVersion;
    LayerMatrix m;
    if (m.Configure(world_.layerNames, world_.noInteraction).empty()) physics_.SetLayers(m);
}

void PhysicsSystem::OnSceneUnload() {
    syncedStamp_ = 0;
}

void PhysicsSystem::Enable(Rigidbody& b) {
    if (b.id_) return;
    BodyDesc d;
    d.mass = b.mass;
    d.isKinematic = b.isKinematic;
    d.useGravity = b.useGravity;
    d.velocity = b.velocity_;
    d.angularVelocity = b.angular_;
    bool rot[3] = {b.freezeRotationX, b.freezeRotationY, b.freezeRotationZ};
    bool pos[3] = {b.freezePositionX, b.freezePositionY, b.freezePositionZ};
    for (int i = 0; i < 3; ++i) d.freezeRotation[i] = rot[i], d.freezePosition[i] = pos[i];
    d.pose = {b.transform().position(), b.transform().rotation()};
    b.id_ = physics_.AddBody(d);
    b.pushedKinematic_ = b.isKinematic;
    b.pushedGravity_ = b.useGravity;
    b.pushedMass_ = b.mass;
    physics_.SetBodyUserValue(b.id_, Pack(b.slot()));
    b.pushedStamp_ = b.transform().lastChange();
    b.listIndex_ = bodies_.size();
    bodies_.push_back(&b);
    // Colliders already in the world below this object now move with it.
    scratchColliders_.clear();
    b.entity().GetAllInChildren<Collider>(scratchColliders_, true);
    for (Collider* c : scratchColliders_)
        if (c->id_ && c->attachedRigidbody() == &b) Attach(*c);
}

void PhysicsSystem::Disable(Rigidbody& b) {
    if (!b.id_) return;
    b.velocity_ = physics_.Velocity(b.id_);
    b.angular_ = physics_.AngularVelocity(b.id_);
    // Its colliders come off with it, wherever they are in the hierarchy now.
    physics_.CollidersOf(b.id_, scratchIds_);
    for (ColliderId id : scratchIds_)
        if (Collider* c = Resolve(id)) c->body_ = nullptr;
    physics_.RemoveBody(b.id_);
    b.id_ = {};
    SwapRemove(bodies_, b);
    // Colliders below may belong to a body further up now.
    scratchColliders_.clear();
    b.entity().GetAllInChildren<Collider>(scratchColliders_, true);
    for (Collider* c : scratchColliders_)
        if (c->id_ && c->attachedRigidbody()) Attach(*c);
}

void PhysicsSystem::Attach(Collider& c) {
    Rigidbody* b = c.attachedRigidbody();
    if (!b || !b->id_) return;
    Transform& bt = b->transform();
    Transform& ct = c.transform();
    Quat inv = glm::inverse(bt.rotation());
    physics_.AttachCollider(b->id_, c.id_, inv * (ct.position() - bt.position()), inv * ct.rotation());
    c.body_ = b;
}

void PhysicsSystem::Enable(Collider& c) {
    Transform& t = c.transform();
    if (!c.id_) {
        ColliderDesc d;
        d.shape = c.Shape();
        d.isTrigger = c.isTrigger;
        d.layer = c.entity().layer();
        d.pose = {t.position(), t.rotation()};
        d.scale = t.lossyScale();
        d.userValue = Pack(c.slot());
        c.id_ = physics_.AddCollider(d);
        c.pushedShape_ = d.shape;
        c.pushedLayer_ = d.layer;
        c.pushedTrigger_ = d.isTrigger;
        c.reportsStays_ = true;
        c.staySignature_[0] = c.staySignature_[1] = {};
    } else {
        physics_.SetPose(c.id_, t.position(), t.rotation(), t.lossyScale());
        physics_.SetEnabled(c.id_, true);
    }
    c.pushedStamp_ = t.lastChange();
    if (c.listIndex_ >= colliders_.size() || colliders_[c.listIndex_] != &c) {
        c.listIndex_ = colliders_.size();
        colliders_.push_back(&c);
    }
    Attach(c);
}

void PhysicsSystem::BeforeSceneStart(const std::vector<Entity*>& roots) {
    early_.clear();
    // Objects that will be active once the scene starts: every ancestor active in the file.
    auto walk = [&](auto& self, Entity& e) -> void {
        if (!e.activeSelf() || e.isTemplate()) return;
        for (const auto& comp : e.components())
            if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->enabled()) Enable(*b);
        for (const auto& comp : e.components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->enabled()) {
                Enable(*c);
                early_.push_back(c);
            }
        for (size_t i = 0; i < e.childCount(); ++i) self(self, *e.Child(i));
    };
    for (Entity* r : roots) walk(walk, *r);
}

void PhysicsSystem::AfterSceneStart() {
    // A creation step may have switched an object off before its enable step ran.
    for (const Ref<Collider>& ref : early_)
        if (Collider* c = ref.Get(); c && !c->IsLive()) Disable(*c);
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies_))
        if (!b->IsLive()) Disable(*b);
    early_.clear();
}

void PhysicsSystem::Disable(Collider& c) {
    if (!c.id_) return;
    physics_.SetEnabled(c.id_, false);
    SwapRemove(colliders_, c);
}

void PhysicsSystem::Remove(Collider& c) {
    if (!c.id_) return;
    SwapRemove(colliders_, c);
    physics_.RemoveCollider(c.id_);
    c.id_ = {};
    c.body_ = nullptr;
}

bool PhysicsSystem::MarkMoved() {
    world_.TakeMovedTransforms(moved_);
    // Where most things moved (a crowd on the run), walking the moved subtrees costs more than
    // looking at every collider's change stamp: then every one is looked at. Either way exactly
    // the colliders and bodies whose stamps moved are pushed.
    if (moved_.size() * 4 > colliders_.size() + bodies_.size()) return false;
    // A transform's move moves everything below it; inactive objects have nothing in the world.
    // A transform marked already had its subtree marked with it.
    auto mark = [this](auto& self, Transform& t) -> void {
        if (t.moveMarked() || !t.entity().activeInHierarchy()) return;
        t.SetMoveMarked(true);
        marked_.push_back(&t);
        for (Transform* child : t.children()) self(self, *child);
    };
    for (Transform* t : moved_) mark(mark, *t);
    return true;
}

void PhysicsSystem::Sync(bool force) {
    ConfigureLayers();  // settings may arrive after the system (a scene loader attached later)
    if (!force && Transform::CurrentStamp() == syncedStamp_) return;
    const bool marked = MarkMoved();
    const bool marksChanged = Component::StayMarks() != stayMarksSeen_;
    stayMarksSeen_ = Component::StayMarks();
    // Flags are looked at on every object, poses only on the moved ones; the order of the
    // pushes is that of the lists either way. Poses go to the world in batches, which it
    // sets faster than one by one; a flag change waits for the poses listed before it.
    auto flush = [this] {
        physics_.SetBodyPoses(poseChanges_);
        poseChanges_.clear();
    };
    constexpr size_t kComponentAhead = 8, kTransformAhead = 4;  // bodies ahead, for the cache
    const size_t bodyCount = bodies_.size();
    for (size_t i = 0; i < bodyCount; ++i) {
        if (i + kComponentAhead < bodyCount) PrefetchBytes(bodies_[i + kComponentAhead], sizeof(Rigidbody));
        if (i + kTransformAhead < bodyCount) Prefetch(&bodies_[i + kTransformAhead]->transform());
        Rigidbody* b = bodies_[i];
        if (b->isKinematic != b->pushedKinematic_ || b->useGravity != b->pushedGravity_ ||
            b->mass != b->pushedMass_) {
            flush();
            if (b->isKinematic != b->pushedKinematic_)
                physics_.SetKinematic(b->id_, b->pushedKinematic_ = b->isKinematic);
            if (b->useGravity != b->pushedGravity_)
                physics_.SetUseGravity(b->id_, b->pushedGravity_ = b->useGravity);
            if (b->mass != b->pushedMass_) physics_.SetMass(b->id_, b->pushedMass_ = b->mass);
        }
        if (marked && !b->transform().moveMarked()) continue;
        uint64_t stamp = b->transform().lastChange();
        if (stamp > b->pushedStamp_) {
            poseChanges_.push_back({b->id_, b->transform().position(), b->transform().rotation()});
            b->pushedStamp_ = stamp;
        }
    }
    flush();
    for (Collider* c : colliders_) {
        // Flags that code may change between steps.
        if (c->entity().layer() != c->pushedLayer_) {
            c->pushedLayer_ = c->entity().layer();
            physics_.SetLayer(c->id_, c->pushedLayer_);
        }
        if (c->isTrigger != c->pushedTrigger_) {
            c->pushedTrigger_ = c->isTrigger;
            physics_.SetTrigger(c->id_, c->isTrigger);
        }
        ShapeDesc shape = c->Shape();
        if (!SameShape(shape, c->pushedShape_)) {
            c->pushedShape_ = shape;
            physics_.SetShape(c->id_, shape);
        }
        // A collider on a body moves with it; only a move relative to the body (or a new
        // scale) is pushed, so the body's own pose is never set twice in one step.
        Rigidbody* body = BodyOf(*c);
        if (Transform& t = c->transform(); !marked || t.moveMarked()) {
            uint64_t stamp = body ? StampBelow(t, body->transform()) : t.lastChange();
            if (stamp > c->pushedStamp_) {
                physics_.SetPose(c->id_, t.position(), t.rotation(), t.lossyScale());
                c->pushedStamp_ = stamp;
            }
        }
        UpdateStays(*c, body, marksChanged);
    }
    for (Transform* t : marked_) t->SetMoveMarked(false);
    marked_.clear();
    syncedStamp_ = Transform::CurrentStamp();
}

void PhysicsSystem::PhysicsStep(float dt) {
    Sync(true);
    physics_.Step(dt);
    // Simulated bodies carry their objects.
    for (BodyId id : physics_.SimulatedBodies()) {
        auto* b = static_cast<Rigidbody*>(ComponentTable().Get(Unpack(physics_.BodyUserValue(id))));
        if (!b) continue;
        Pose p = physics_.BodyPose(id);
        b->transform().SetPositionAndRotation(p.position, p.rotation);
        b->pushedStamp_ = b->transform().lastChange();
    }
    Dispatch();
}

namespace {

ComponentListSeen SignatureOf(const Entity* e) {
    return e ? ComponentListSeen{e, e->componentsVersion()} : ComponentListSeen{};
}

// Some component has a stay step of its own, or has not had one yet to tell.
bool MayHandleStays(const Entity* e) {
    if (!e) return false;
    for (const auto& comp : e->components())
        if (!comp->ignoresStays()) return true;
    return false;
}

}  // namespace

void PhysicsSystem::UpdateStays(Collider& c, Rigidbody* body, bool marksChanged) {
    const Entity* own = &c.entity();
    const Entity* other = body && &body->entity() != own ? &body->entity() : nullptr;
    const ComponentListSeen now[2] = {SignatureOf(own), SignatureOf(other)};
    // Off stays off until a component comes or goes; on is looked at again after a component
    // somewhere marked itself at its first stay (it may be one of these).
    if ((!c.reportsStays_ || !marksChanged) && now[0] == c.staySignature_[0] && now[1] == c.staySignature_[1])
        return;
    c.staySignature_[0] = now[0];
    c.staySignature_[1] = now[1];
    const bool wants = MayHandleStays(own) || MayHandleStays(other);
    if (wants != c.reportsStays_) physics_.SetReportsStay(c.id_, c.reportsStays_ = wants);
}

Rigidbody* PhysicsSystem::BodyOf(const Collider& c) const {
#ifndef NDEBUG
    const BodyId body = c.id_ ? physics_.BodyOf(c.id_) : BodyId{};
    ENG_ASSERT(c.body_ == (body ? ComponentTable().Get(Unpack(physics_.BodyUserValue(body))) : nullptr),
               "a collider's body as kept differs from the physics world's");
#endif
    return c.body_;
}

Collider* PhysicsSystem::Resolve(ColliderId id) const {
    if (!physics_.Contains(id)) return nullptr;
    return static_cast<Collider*>(ComponentTable().Get(Unpack(physics_.UserValue(id))));
}

void PhysicsSystem::Dispatch() {
    auto events = physics_.Events();
    events_.assign(events.begin(), events.end());
    for (const ContactEvent& ev : events_) {
        Collider* a = Resolve(ev.a);
        Collider* b = Resolve(ev.b);
        if (!a || !b) continue;
        Ref<Collider> ra = a, rb = b;
        // Each side: the collider's object, then its body's object when that is another.
        auto sides = [&](Collider& self, Collider& other, auto&& fn) {
            Entity* own = &self.entity();
            Rigidbody* body = BodyOf(self);
            Entity* bodyObject = body ? &body->entity() : nullptr;
            fn(own, other);
            if (bodyObject && bodyObject != own && ra && rb) fn(bodyObject, other);
        };
        switch (ev.kind) {
            case ContactKind::TriggerEnter:
            case ContactKind::TriggerStay:
            case ContactKind::TriggerExit: {
                auto call = [&](Entity* e, Collider& other) {
                    Ref<Collider> ro = &other;
                    Tell(e, [&](Component& c) {
                        if (!ro || (ev.kind == ContactKind::TriggerStay && c.ignoresStays())) return;
                        if (ev.kind == ContactKind::TriggerEnter)
                            c.OnTriggerEnter(*ro);
                        else if (ev.kind == ContactKind::TriggerStay)
                            c.OnTriggerStay(*ro);
                        else
                            c.OnTriggerExit(*ro);
                    });
                };
                sides(*a, *b, call);
                if (ra && rb) sides(*rb, *ra, call);
                break;
            }
            case ContactKind::CollisionEnter: {
                auto call = [&](Entity* e, Collider& other, Vec3 normal) {
                    Collision info{&other, BodyOf(other), &other.entity(), ev.point, normal};
                    Tell(e, [&](Component& c) { c.OnCollisionEnter(info); });
                };
                sides(*a, *b, [&](Entity* e, Collider& o) { call(e, o, ev.normal); });
                if (ra && rb) sides(*rb, *ra, [&](Entity* e, Collider& o) { call(e, o, -ev.normal); });
                break;
            }
        }
    }
}

bool PhysicsSystem::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, Hit& hit) {
    Sync(false);
    return RaycastAsPushed(ray, maxDistance, layerMask, hit);
}

bool PhysicsSystem::RaycastAsPushed(const Ray& ray, float maxDistance, uint32_t layerMask, Hit& hit) const {
    RaycastHit h;
    if (!physics_.Raycast(ray, maxDistance, layerMask, &h)) return false;
    Collider* c = Resolve(h.collider);
    if (!c) return false;
    hit = {h.point, h.normal, h.distance, c};
    return true;
}

void PhysicsSystem::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                  std::vector<Collider*>& out) {
    Sync(false);
    out.clear();
    physics_.OverlapSphere(center, radius, layerMask, scratchIds_);
    for (ColliderId id : scratchIds_)
        if (Collider* c = Resolve(id)) out.push_back(c);
}

bool PhysicsSystem::CheckSphere(Vec3 center, float radius, uint32_t layerMask) {
    Sync(false);
    return physics_.CheckSphere(center, radius, layerMask);
}

bool Raycast(World& world, const Ray& ray, float maxDistance, LayerMask mask, Hit& hit) {
    PhysicsSystem* p = PhysicsSystem::Of(world);
    return p && p->Raycast(ray, maxDistance, mask.bits, hit);
}

bool RaycastAsPushed(const World& world, const Ray& ray, float maxDistance, LayerMask mask, Hit& hit) {
    const PhysicsSystem* p = world.system<PhysicsSystem>();
    return p && p->RaycastAsPushed(ray, maxDistance, mask.bits, hit);
}

bool Raycast(World& world, const Ray& ray, Hit& hit) {
    return Raycast(world, ray, kMaxRayDistance, DefaultRaycastLayers(), hit);
}

void OverlapSphere(World& world, Vec3 center, float radius, LayerMask mask, std::vector<Collider*>& out) {
    out.clear();
    if (PhysicsSystem* p = PhysicsSystem::Of(world)) p->OverlapSphere(center, radius, mask.bits, out);
}

bool CheckSphere(World& world, Vec3 center, float radius, LayerMask mask) {
    PhysicsSystem* p = PhysicsSystem::Of(world);
    return p && p->CheckSphere(center, radius, mask.bits);
}

}  // namespace eng
