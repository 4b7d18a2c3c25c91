#pragma once
// Bullet's dynamics world, stepped our way: every collider pair the filter admits is
// detected, then only the non-kinematic bodies are solved and moved. Bullet's island
// bookkeeping and sleeping are skipped: they cost a sort over every collider each step,
// static and kinematic ones included, and sleeping bodies would miss code-moved pushers.
#include <btBulletDynamicsCommon.h>

namespace eng::physics {

// Bullet's dispatcher with its list of contact manifolds sized up front, so a step with
// no more pairs than that never grows it. Every pair it is handed has passed the world's
// own rule: Bullet's default would turn away two resting (static or kinematic) colliders,
// and some of its algorithms (box against box) ask before they make room for contacts.
class PairDispatcher : public btCollisionDispatcher {
  public:
    PairDispatcher(btCollisionConfiguration* config, int pairs) : btCollisionDispatcher(config) {
        m_manifoldsPtr.reserve(pairs);
    }
    bool needsCollision(const btCollisionObject*, const btCollisionObject*) override { return true; }
};

// Grows a pair cache's array and hash to hold `pairs` at once, by adding and removing
// that many stand-in pairs (Bullet offers no other way); call before installing a filter.
void PresizePairCache(btOverlappingPairCache& cache, btDispatcher& dispatcher, int pairs);

class SimulationWorld : public btDiscreteDynamicsWorld {
  public:
    SimulationWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                    btCollisionConfiguration* config);

    bool HasDynamics() const { return m_nonStaticRigidBodies.size() > 0; }
    const btAlignedObjectArray<btRigidBody*>& Dynamics() const { return m_nonStaticRigidBodies; }

    // Gravity, damping and predicted poses of the moving bodies.
    void Prepare(btScalar dt);
    // Narrowphase over every admitted pair, at the poses as they are now.
    void Detect(btScalar dt);
    // Solves the given contacts, moves the bodies and clears their forces.
    void Integrate(btScalar dt, btPersistentManifold** contacts, int count);

    // Only the moving bodies: everything else has its bounds refreshed when code moves it,
    // and a pass over every collider each step would cost as much as the moves.
    void updateAabbs() override;

  private:
    btAlignedObjectArray<btCollisionObject*> bodies_;
};

}  // namespace eng::physics
