#pragma once
// Which collider pairs the physics world looks at. Everything the rule needs is packed
// into the two filter words of Bullet's broadphase proxy, so the test never leaves it:
//   group: layer (5 bits) | trigger | has body | dynamic body | parked | compound | body+1
//   mask:  the layers this one interacts with (for a compound: those of all its parts)
// A pair is looked at when neither side is parked, the two are not on one body, their
// layers interact, and it can report something: a trigger with at least one body, or two
// solids with at least one non-kinematic body.
#include <cstdint>

#include <btBulletCollisionCommon.h>

namespace eng::physics {

inline constexpr uint32_t kLayerField = 31u;
inline constexpr uint32_t kTriggerBit = 1u << 5;
inline constexpr uint32_t kBodyBit = 1u << 6;
inline constexpr uint32_t kDynamicBit = 1u << 7;
inline constexpr uint32_t kParkedBit = 1u << 8;  // disabled, or a body with nothing solid
inline constexpr uint32_t kCompoundBit = 1u << 9;
inline constexpr int kBodyShift = 10;
inline constexpr uint32_t kMaxBodySlots = (1u << (32 - kBodyShift)) - 2;

inline uint32_t GroupOf(const btBroadphaseProxy* p) {
    return static_cast<uint32_t>(p->m_collisionFilterGroup);
}
inline uint32_t MaskOf(const btBroadphaseProxy* p) {
    return static_cast<uint32_t>(p->m_collisionFilterMask);
}
// Objects keep a copy of their group in user index 2, to spare a trip to the proxy.
inline uint32_t GroupOf(const btCollisionObject* o) {
    return static_cast<uint32_t>(o->getUserIndex2());
}

// The layers a proxy stands in: one, or for a compound the set its parts cover (kept in
// the object's third user index).
inline uint32_t LayerBits(const btBroadphaseProxy* p) {
    const uint32_t g = GroupOf(p);
    if (g & kCompoundBit) {
        return static_cast<uint32_t>(
            static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex3());
    }
    return 1u << (g & kLayerField);
}

// The rule on two proxies' filter words, neither a compound's: `PairAllowed` without the proxies.
inline bool WordsAllowed(uint32_t g0, uint32_t m0, uint32_t g1) {
    const uint32_t either = g0 | g1;
    if (either & kParkedBit) return false;
    if (!(either & ((either & kTriggerBit) ? kBodyBit : kDynamicBit))) return false;
    const uint32_t body0 = g0 >> kBodyShift;
    if (body0 != 0 && body0 == (g1 >> kBodyShift)) return false;
    return (m0 >> (g1 & kLayerField)) & 1u;
}

inline bool PairAllowed(const btBroadphaseProxy* p0, const btBroadphaseProxy* p1) {
    const uint32_t g0 = GroupOf(p0), g1 = GroupOf(p1);
    if (!((g0 | g1) & kCompoundBit)) return WordsAllowed(g0, MaskOf(p0), g1);
    if ((g0 | g1) & kParkedBit) return false;
    const uint32_t either = g0 | g1;
    if (!(either & ((either & kTriggerBit) ? kBodyBit : kDynamicBit))) return false;
    const uint32_t body0 = g0 >> kBodyShift;
    if (body0 != 0 && body0 == (g1 >> kBodyShift)) return false;
    return (MaskOf(p0) & LayerBits(p1)) != 0 && (MaskOf(p1) & LayerBits(p0)) != 0;
}

// The two proxies' bounds (as last set, without the broadphase's slack) overlap.
inline bool BoundsOverlap(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return a->m_aabbMin.x() <= b->m_aabbMax.x() && b->m_aabbMin.x() <= a->m_aabbMax.x() &&
           a->m_aabbMin.y() <= b->m_aabbMax.y() && b->m_aabbMin.y() <= a->m_aabbMax.y() &&
           a->m_aabbMin.z() <= b->m_aabbMax.z() && b->m_aabbMin.z() <= a->m_aabbMax.z();
}

// Installed on the pair cache: pairs the rule rejects are never created.
class PairFilter : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return PairAllowed(p0, p1);
    }
};

// The dispatcher's per-pair step. Checks the rule again, since a collider may have been
// parked or changed layer after its pair was made, and the bounds; a pair failing either
// loses its contact state (so a re-enabled collider starts afresh) but stays cached until
// the broadphase lets it go.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

}  // namespace eng::physics
