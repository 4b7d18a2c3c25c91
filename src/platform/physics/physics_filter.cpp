#include "platform/physics/physics_filter.h"

#include "platform/physics/physics_simulation.h"
#include "platform/physics/trigger_overlap.h"

namespace eng::physics {

namespace {

// The broadphase drops pairs whose bounds parted only a few at a time; until then they
// would run the narrowphase for nothing.
bool BoundsOverlap(const btBroadphaseProxy* a, const btBroadphaseProxy* b) {
    return a->m_aabbMin.x() <= b->m_aabbMax.x() && b->m_aabbMin.x() <= a->m_aabbMax.x() &&
           a->m_aabbMin.y() <= b->m_aabbMax.y() && b->m_aabbMin.y() <= a->m_aabbMax.y() &&
           a->m_aabbMin.z() <= b->m_aabbMax.z() && b->m_aabbMin.z() <= a->m_aabbMax.z();
}

// Frees the pair's Bullet algorithm and, with it, its contact manifold.
void DropAlgorithm(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
    if (!pair.m_algorithm) return;
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
}

}  // namespace

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    if (!PairAllowed(pair.m_pProxy0, pair.m_pProxy1) || !BoundsOverlap(pair.m_pProxy0, pair.m_pProxy1)) {
        DropAlgorithm(pair, dispatcher);
        return;
    }
    auto* obj0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* obj1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const uint32_t either = GroupOf(pair.m_pProxy0) | GroupOf(pair.m_pProxy1);
    if ((either & kTriggerBit) && !(either & kCompoundBit) && SimpleShape(obj0->getCollisionShape()) &&
        SimpleShape(obj1->getCollisionShape())) {
        DropAlgorithm(pair, dispatcher);  // a pair solid until now keeps no manifold from then
        if (ShapesOverlap(obj0->getCollisionShape(), obj0->getWorldTransform(), obj1->getCollisionShape(),
                          obj1->getWorldTransform())) {
            static_cast<PairDispatcher&>(dispatcher).triggerOverlaps.emplace_back(obj0, obj1);
        }
        return;
    }
    btCollisionObjectWrapper wrap0(nullptr, obj0->getCollisionShape(), obj0, obj0->getWorldTransform(), -1,
                                   -1);
    btCollisionObjectWrapper wrap1(nullptr, obj1->getCollisionShape(), obj1, obj1->getWorldTransform(), -1,
                                   -1);
    if (!pair.m_algorithm) {
        pair.m_algorithm = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    }
    if (!pair.m_algorithm) return;
    btManifoldResult result(&wrap0, &wrap1);
    pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);
}

}  // namespace eng::physics
