/*
 * Runs Bullet's narrowphase on one cached pair: the rule and the exact bounds are tested first, a
 * failing pair loses its algorithm, and a passing one gets an algorithm on first need and reuses
 * it after.
 */
#include "platform/physics/physics_filter.h"

namespace eng::physics {

namespace {

// Frees the pair's Bullet algorithm and, with it, its contact manifold.
void DropAlgorithm(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
    if (!pair.m_algorithm) return;
    // The memory belongs to the dispatcher, so the destructor is run by hand and the block handed
    // back instead of deleted.
    pair.m_algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
    pair.m_algorithm = nullptr;
}

}  // namespace

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    // The broadphase keeps pairs while their slackened bounds overlap; the exact ones decide.
    if (!PairAllowed(pair.m_pProxy0, pair.m_pProxy1) || !BoundsOverlap(pair.m_pProxy0, pair.m_pProxy1)) {
        DropAlgorithm(pair, dispatcher);
        return;
    }
    auto* obj0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* obj1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    btCollisionObjectWrapper wrap0(nullptr, obj0->getCollisionShape(), obj0, obj0->getWorldTransform(), -1,
                                   -1);
    btCollisionObjectWrapper wrap1(nullptr, obj1->getCollisionShape(), obj1, obj1->getWorldTransform(), -1,
                                   -1);
    // Kept in the pair, so the manifold and its contact points carry over to later steps.
    if (!pair.m_algorithm) {
        pair.m_algorithm = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    }
    if (!pair.m_algorithm) return;
    btManifoldResult result(&wrap0, &wrap1);
    pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);
}

}  // namespace eng::physics
