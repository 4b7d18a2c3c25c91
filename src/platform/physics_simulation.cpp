/*
 * Splits the step of a Bullet discrete world into phases that the caller runs itself, in the order
 * Prepare, Detect, Integrate with the same dt. Integrate solves the contact manifolds it is
 * handed, so the caller decides which of them count.
 */
#include "platform/physics_simulation.h"

namespace eng::physics {

SimulationWorld::SimulationWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                 btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {}

void SimulationWorld::updateAabbs() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        // Static bodies are not in this list and sleeping ones are skipped, so this pass leaves
        // their broadphase boxes as they were.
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
    // The null constraint list with count 0 means that only contacts are solved here, not joints.
    m_constraintSolver->solveGroup(&bodies_[0], bodies_.size(), contacts, count, nullptr, 0, info, nullptr,
                                   m_dispatcher1);
    m_constraintSolver->allSolved(info, nullptr);
    // Must follow the solver, which corrects the velocities that move the bodies here.
    integrateTransforms(dt);
    clearForces();
}

}  // namespace eng::physics
