/*
 * Steps Bullet's world in three calls that share its body list: forces and predicted poses first,
 * then contact detection, then solving and moving. The caller picks the contacts to solve between
 * the last two, from the manifolds detection left in the dispatcher. A separate helper warms up
 * the pair cache beforehand.
 */
#include "platform/physics/physics_simulation.h"

#include <cmath>
#include <vector>

namespace eng::physics {

void PresizePairCache(btOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs) {
    // n proxies give n(n-1)/2 pairs: for 100 pairs, side is 15 + 2 = 17, giving 136, enough to
    // reach the count.
    const int side = static_cast<int>(std::ceil(std::sqrt(2.0 * pairs))) + 2;
    std::vector<btBroadphaseProxy> proxies(side);
    for (int i = 0; i < side; ++i) {
        proxies[i].m_uniqueId = i + 1;
        proxies[i].m_collisionFilterGroup = 1;
        proxies[i].m_collisionFilterMask = 1;
    }
    auto each = [&](auto&& f) {
        int done = 0;
        for (int i = 0; i < side && done < pairs; ++i) {
            for (int j = i + 1; j < side && done < pairs; ++j, ++done) f(&proxies[i], &proxies[j]);
        }
    };
    each([&](btBroadphaseProxy* a, btBroadphaseProxy* b) { cache.addOverlappingPair(a, b); });
    // Walks the same pairs again, as the cache must not keep pointers to these local proxies; its
    // grown capacity stays.
    each([&](btBroadphaseProxy* a, btBroadphaseProxy* b) { cache.removeOverlappingPair(a, b, &dispatcher); });
}

SimulationWorld::SimulationWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                 btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {}

// Bullet calls this from performDiscreteCollisionDetection, before it looks for overlapping pairs.
void SimulationWorld::updateAabbs() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isActive()) updateSingleAabb(body);
    }
}

void SimulationWorld::Prepare(btScalar dt) {
    applyGravity();
    predictUnconstraintMotion(dt);
}

void SimulationWorld::Detect(btScalar dt) {
    btDispatcherInfo& info = getDispatchInfo();
    info.m_timeStep = dt;
    info.m_stepCount = 0;
    info.m_debugDraw = nullptr;
    performDiscreteCollisionDetection();
}

void SimulationWorld::Integrate(btScalar dt, btPersistentManifold** contacts, int count) {
    btContactSolverInfo& info = getSolverInfo();
    info.m_timeStep = dt;
    bodies_.resize(0);
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) bodies_.push_back(m_nonStaticRigidBodies[i]);
    m_constraintSolver->prepareSolve(bodies_.size(), count);
    // Taking element 0 needs at least one body, so callers check HasDynamics first; contacts may
    // be null when count is 0.
    m_constraintSolver->solveGroup(&bodies_[0], bodies_.size(), contacts, count, nullptr, 0, info, nullptr,
                                   m_dispatcher1);
    m_constraintSolver->allSolved(info, nullptr);
    integrateTransforms(dt);
    // Gravity is added to each body's total force, so uncleared forces would pile up from step to
    // step.
    clearForces();
}

}  // namespace eng::physics
