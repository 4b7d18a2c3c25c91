// Ray casts and sphere queries. They see triggers, skip parked (disabled) colliders and
// test true shapes; sphere results come sorted by collider creation.
#include <cmath>

#include "platform/physics/physics_world_impl.h"

namespace eng {

using physics::FromBt;
using physics::GroupOf;
using physics::ToBt;
using ColliderRec = PhysicsWorld::Impl::ColliderRec;
using BodyRec = PhysicsWorld::Impl::BodyRec;

namespace {

// `layer` must be 0 to 31, or the shift is undefined.
bool InMask(uint32_t mask, int layer) {
    return (mask >> layer) & 1u;
}

// A compound passes when at least one of its parts is on a layer in the mask, so callers still
// have to test the layer of the part they hit.
bool ProxyInMask(const btBroadphaseProxy* p, uint32_t mask) {
    return !(GroupOf(p) & physics::kParkedBit) && (physics::LayerBits(p) & mask) != 0;
}

// Whether a sphere touches or overlaps a primitive placed at `t`.
bool SphereTouches(const btVector3& center, btScalar radius, const btTransform& t,
                   const btCollisionShape* s) {
    switch (s->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            // Squares are compared to avoid a root, and equality counts as touching: radii 1 and
            // 0.5 with centres 1.5 apart give 2.25 <= 2.25.
            const btScalar reach = radius + static_cast<const btSphereShape*>(s)->getRadius();
            return (t.getOrigin() - center).length2() <= reach * reach;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* cap = static_cast<const btCapsuleShape*>(s);
            const btVector3 local = t.invXform(center);
            const int up = cap->getUpAxis();
            // The nearest point on the capsule's core segment: the two cross axes stay 0 and the
            // up axis is clamped. With half height 1 along y, a centre at (0.3, 2, 0) gives (0, 1,
            // 0) and a squared distance of 0.09 + 1 = 1.09.
            btVector3 nearest(0, 0, 0);
            nearest[up] = btClamped(local[up], -cap->getHalfHeight(), cap->getHalfHeight());
            const btScalar reach = radius + cap->getRadius();
            return (local - nearest).length2() <= reach * reach;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 half = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
            const btVector3 local = t.invXform(center);
            // Clamping to the box leaves a centre inside it unchanged, so the distance is 0 and
            // even a zero radius touches.
            btVector3 nearest = local;
            nearest.setMax(-half);
            nearest.setMin(half);
            return (local - nearest).length2() <= radius * radius;
        }
        default:
            // Other shape types never match a sphere query.
            return false;
    }
}

// Judges the candidates of a broadphase box query by true shape. With firstOnly it just notes that
// something was found; otherwise it appends each hit to the world's queryScratch, which the caller
// must clear first.
class SphereQuery final : public btBroadphaseAabbCallback {
  public:
    SphereQuery(const PhysicsWorld::Impl& world, btVector3 center, btScalar radius, uint32_t mask,
                bool firstOnly)
        : world_(world), center_(center), radius_(radius), mask_(mask), firstOnly_(firstOnly) {}

    bool process(const btBroadphaseProxy* proxy) override {
        // The broadphase ignores the returned false and goes on calling, so this test is what
        // makes the remaining candidates cheap.
        if (found_ && firstOnly_) return false;
        if (!ProxyInMask(proxy, mask_)) return true;
        const auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!(GroupOf(proxy) & physics::kCompoundBit)) {
            Test(*static_cast<const ColliderRec*>(obj->getUserPointer()), obj->getWorldTransform(),
                 obj->getCollisionShape());
            return true;
        }
        // A compound's user pointer is its BodyRec, not a ColliderRec as in the branch above. Each
        // part is tested on its own, so one body can yield several colliders.
        const btCompoundShape& compound = *static_cast<const BodyRec*>(obj->getUserPointer())->dyn->compound;
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            const ColliderRec* part = PhysicsWorld::Impl::PartOf(obj, i);
            if (!part) continue;
            Test(*part, obj->getWorldTransform() * compound.getChildTransform(i), compound.getChildShape(i));
        }
        return true;
    }

    bool found() const { return found_; }

  private:
    void Test(const ColliderRec& c, const btTransform& t, const btCollisionShape* shape) {
        // The layer is checked again because ProxyInMask accepts a whole compound for the sake of
        // one part.
        if (!InMask(mask_, c.layer) || !SphereTouches(center_, radius_, t, shape)) return;
        found_ = true;
        if (!firstOnly_) world_.queryScratch.emplace_back(c.creation, c.id);
    }

    const PhysicsWorld::Impl& world_;
    btVector3 center_;
    btScalar radius_;
    uint32_t mask_;
    bool firstOnly_;
    bool found_ = false;
};

// Keeps the nearest accepted hit of a ray, with ties settled by creation order so that the answer
// does not depend on how the trees are laid out.
class NearestRay final : public btCollisionWorld::RayResultCallback {
  public:
    explicit NearestRay(uint32_t mask) : mask_(mask) {}

    // Replaces Bullet's default group and mask test, which would misread the packed filter words.
    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyInMask(proxy, mask_); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* obj = r.m_collisionObject;
        // For a compound, Bullet passes the child's index in m_triangleIndex; -1 stands for an
        // object without parts.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRec* c = PhysicsWorld::Impl::PartOf(obj, child);
        // Returning the old limit leaves the ray unshortened, so a part outside the mask does not
        // hide what lies behind it.
        if (!c || !InMask(mask_, c->layer)) return m_closestHitFraction;
        // Equal distances go to the collider created first, whatever order Bullet visits.
        if (best_ && (r.m_hitFraction > bestFraction_ ||
                      (r.m_hitFraction == bestFraction_ && c->creation > best_->creation))) {
            return m_closestHitFraction;
        }
        // If colliders 7 and 3 (by creation) are both hit at 0.5, 3 replaces 7 when it comes
        // second and is kept when it comes first.
        best_ = c;
        bestFraction_ = r.m_hitFraction;
        normal_ = normalInWorldSpace ? r.m_hitNormalLocal
                                     : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = obj;
        // Bullet only reports hits strictly nearer than this; let equal ones through.
        m_closestHitFraction = std::nextafter(bestFraction_, btScalar(2));
        return m_closestHitFraction;
    }

    const ColliderRec* best() const { return best_; }
    btScalar fraction() const { return bestFraction_; }
    // A near-zero normal is returned as it is, since normalizing it would divide by almost
    // nothing.
    btVector3 normal() const { return normal_.fuzzyZero() ? normal_ : normal_.normalized(); }

  private:
    uint32_t mask_;
    const ColliderRec* best_ = nullptr;
    btScalar bestFraction_ = 1;
    btVector3 normal_{0, 0, 0};
};

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit* hit) const {
    impl_->FlushRebuilds();
    const float length = glm::length(ray.direction);
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    // `hit` is left untouched whenever the result is false.
    if (!(length > 0) || !(maxDistance > 0)) return false;
    const float reach = std::min(maxDistance, kMaxRayDistance);
    // Normalized so that the direction's length does not stretch the ray: (0, 0, 4) with a reach
    // of 10 still ends 10 away.
    const Vec3 dir = ray.direction / length;
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + dir * reach);
    NearestRay callback(layerMask);
    impl_->world->rayTest(from, to, callback);
    if (!callback.best()) return false;
    if (hit) {
        // The fraction is relative to the capped reach, not to maxDistance: 0.25 of a reach of 20
        // is 5.
        hit->distance = callback.fraction() * reach;
        hit->point = ray.origin + dir * hit->distance;
        hit->normal = FromBt(callback.normal());
        hit->collider = callback.best()->id;
    }
    return true;
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                 std::vector<ColliderId>& out) const {
    impl_->FlushRebuilds();
    out.clear();
    // The same vector that SphereQuery appends to through the world, so it has to be emptied
    // before the query runs.
    auto& found = impl_->queryScratch;
    found.clear();
    // Refuses negative and NaN radii, with `out` already emptied; zero is allowed and tests a
    // single point.
    if (!(radius >= 0)) return;
    const btVector3 c = ToBt(center);
    const btVector3 r(radius, radius, radius);
    SphereQuery query(*impl_, c, radius, layerMask, false);
    // The box is a coarse first cut: for radius 1 its corners lie about 1.73 from the centre, so
    // SphereTouches has the last word.
    impl_->broadphase->aabbTest(c - r, c + r, query);
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& entry : found) out.push_back(entry.second);
}

// Stops testing shapes at the first hit and leaves queryScratch alone, as no list is needed.
bool PhysicsWorld::CheckSphere(Vec3 center, float radius, uint32_t layerMask) const {
    impl_->FlushRebuilds();
    if (!(radius >= 0)) return false;
    const btVector3 c = ToBt(center);
    const btVector3 r(radius, radius, radius);
    SphereQuery query(*impl_, c, radius, layerMask, true);
    impl_->broadphase->aabbTest(c - r, c + r, query);
    return query.found();
}

}  // namespace eng
