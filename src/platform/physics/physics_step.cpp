// One physics step: detect, turn manifolds into collider pairs, solve and move bodies,
// then compare pairs with the step before to make the events.
#include "platform/physics/physics_world_impl.h"

namespace eng {

using physics::FromBt;
using physics::GroupOf;
using ColliderRec = PhysicsWorld::Impl::ColliderRec;
using BodyRec = PhysicsWorld::Impl::BodyRec;

void PhysicsWorld::Impl::Step(float dt) {
    FlushRebuilds();
    events.clear();
    if (!(dt > 0)) return;
    const bool dynamics = world->HasDynamics();
    if (dynamics) world->Prepare(dt);
    world->Detect(dt);
    GatherContacts();
    if (dynamics) {
        world->Integrate(dt, solverContacts.size() ? &solverContacts[0] : nullptr, solverContacts.size());
        SyncDynamicAttachments();
    }
    tracker.Finish(events, *this);
}

ColliderRec* PhysicsWorld::Impl::PartOf(const btCollisionObject* o, int childIndex) {
    if (!(GroupOf(o) & physics::kCompoundBit)) return static_cast<ColliderRec*>(o->getUserPointer());
    const auto& parts = static_cast<const BodyRec*>(o->getUserPointer())->dyn->parts;
    if (childIndex < 0 || childIndex >= static_cast<int>(parts.size())) return nullptr;
    return parts[childIndex];
}

void PhysicsWorld::Impl::ShapeBounds(const ColliderRec& c, btVector3& min, btVector3& max) const {
    c.shape->getAabb(ObjectTransform(c), min, max);
}

bool PhysicsWorld::Impl::StillTouching(const physics::PairContact& pair) const {
    // Only a compound body's parts lose their contact this way; other solid pairs keep
    // theirs while Bullet's contact margin holds.
    constexpr btScalar kReach = 0.02f;
    const ColliderRec& a = C(pair.a);
    const ColliderRec& b = C(pair.b);
    if (a.placement != physics::Placement::BodyChild && b.placement != physics::Placement::BodyChild)
        return false;
    if (!layers.Interacts(a.layer, b.layer)) return false;
    btVector3 minA, maxA, minB, maxB;
    ShapeBounds(a, minA, maxA);
    ShapeBounds(b, minB, maxB);
    for (int i = 0; i < 3; ++i) {
        if (minB[i] - maxA[i] > kReach || minA[i] - maxB[i] > kReach) return false;
    }
    return true;
}

void PhysicsWorld::Impl::FilterCompoundPoints(btPersistentManifold* m) {
    for (int k = m->getNumContacts() - 1; k >= 0; --k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        const ColliderRec* a = PartOf(m->getBody0(), p.m_index0);
        const ColliderRec* b = PartOf(m->getBody1(), p.m_index1);
        if (!a || !b || !layers.Interacts(a->layer, b->layer)) m->removeContactPoint(k);
    }
}

namespace {
physics::PairContact MakePair(const ColliderRec& c0, const ColliderRec& c1, bool trigger);
}  // namespace

void PhysicsWorld::Impl::GatherContacts() {
    tracker.Begin();
    solverContacts.resize(0);
    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const uint32_t either = GroupOf(m->getBody0()) | GroupOf(m->getBody1());
        if (!(either & physics::kTriggerBit)) {
            if (either & physics::kCompoundBit) FilterCompoundPoints(m);
            if (m->getNumContacts() == 0) continue;
            if (either & physics::kDynamicBit) solverContacts.push_back(m);
        }
        AddManifoldPairs(m);
        // A trigger pair's points are of this step only. Kept, Bullet would carry a point
        // along for as long as one shape slides straight through the other, and report
        // overlap after they have parted.
        if (either & physics::kTriggerBit) m->clearManifold();
    }
    for (const auto& [o0, o1] : broadphase->TriggerOverlaps()) {
        tracker.Add(MakePair(*static_cast<const ColliderRec*>(o0->getUserPointer()),
                             *static_cast<const ColliderRec*>(o1->getUserPointer()), true));
    }
}

namespace {

// Orders the two colliders by creation.
physics::PairContact MakePair(const ColliderRec& c0, const ColliderRec& c1, bool trigger) {
    physics::PairContact p;
    const bool inOrder = c0.creation < c1.creation;
    const ColliderRec& a = inOrder ? c0 : c1;
    const ColliderRec& b = inOrder ? c1 : c0;
    p.key = physics::PairKey(a.creation, b.creation);
    p.a = a.id;
    p.b = b.id;
    p.epochA = a.epoch;
    p.epochB = b.epoch;
    p.trigger = trigger;
    p.stay = a.reportsStay || b.reportsStay;
    return p;
}

// Bullet's normal points from body 1 to body 0; the event's from b to a.
physics::ContactPoint PointOf(const ColliderRec& c0, const ColliderRec& c1, const btManifoldPoint& point) {
    physics::ContactPoint at;
    at.point = FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
    at.normal = FromBt(c0.creation < c1.creation ? point.m_normalWorldOnB : -point.m_normalWorldOnB);
    return at;
}

}  // namespace

void PhysicsWorld::Impl::AddManifoldPairs(const btPersistentManifold* m) {
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const uint32_t either = GroupOf(o0) | GroupOf(o1);
    const bool trigger = (either & physics::kTriggerBit) != 0;
    const int n = m->getNumContacts();
    if (!(either & physics::kCompoundBit)) {
        const auto* c0 = static_cast<const ColliderRec*>(o0->getUserPointer());
        const auto* c1 = static_cast<const ColliderRec*>(o1->getUserPointer());
        if (trigger) {
            // True overlap: Bullet also keeps points a little apart, within its margin.
            for (int k = 0; k < n; ++k) {
                if (m->getContactPoint(k).getDistance() <= 0) {
                    tracker.Add(MakePair(*c0, *c1, true));
                    return;
                }
            }
            return;
        }
        int deepest = 0;
        for (int k = 1; k < n; ++k) {
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = k;
        }
        tracker.AddSolid(MakePair(*c0, *c1, false), PointOf(*c0, *c1, m->getContactPoint(deepest)));
        return;
    }
    // A compound body's manifold: each point names the part it belongs to.
    for (int k = 0; k < n; ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        if (trigger && p.getDistance() > 0) continue;
        const ColliderRec* a = PartOf(o0, p.m_index0);
        const ColliderRec* b = PartOf(o1, p.m_index1);
        if (!a || !b || !layers.Interacts(a->layer, b->layer)) continue;
        if (trigger) {
            tracker.Add(MakePair(*a, *b, true));
        } else {
            tracker.AddSolid(MakePair(*a, *b, false), PointOf(*a, *b, p));
        }
    }
}

}  // namespace eng
