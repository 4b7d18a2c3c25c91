#pragma once
// The physics world's broadphase: Bullet's bounding-volume trees, one per layer and kind of
// collider, so a step only walks the pairs of trees that can report something. Bullet's own
// broadphase keeps everything in one tree and visits every pair of overlapping bounds (a
// crowd of bullets in one stream, a sight volume over the whole horde, the floor under
// everyone) only for the filter to turn most of them away.
//
// Kinds, from the proxy's filter words (physics_filter.h): solid with no body, solid on a
// kinematic body, solid on a non-kinematic body, trigger with no body, trigger on a body.
// Two trees meet when their layers interact and a pair of their kinds can report (a trigger
// with at least one body, or two solids with at least one non-kinematic). A compound body
// (parts on several layers) has a tree of its own that meets every other; parked colliders
// are in no tree. The pair filter still judges each pair found.
//
// Small triggers that move (bullets, sight volumes, pickups on the run) leave their trees for a
// grid of columns (mover_grid.h), one grid per tree they left, filed afresh only when it is
// needed after a move, instead of being taken out of a tree node and put back each time they
// leave it; one at rest for a while goes back to its tree. Pairs are then found tree with tree,
// movers with every tree theirs meets, and between the movers of two trees that meet by looking
// up each mover of one in the other's grid (so a crowd that meets no other movers, such as the
// squad's bullets, is never filed). Solids keep their trees: the order their pairs are found in
// is the solver's order.
//
// Trigger pairs of simple shapes (sphere, capsule, box) need nothing kept from one step to
// the next: they are decided as they are found, by the yes/no overlap test, and listed for
// the step, never entering the pair cache. Other pairs go to the cache for Bullet's
// narrowphase; those whose bounds parted, or that the filter no longer admits, are dropped
// at the end of each pass.
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "platform/physics/layer_matrix.h"
#include "platform/physics/mover_grid.h"

namespace eng::physics {

class LayeredBroadphase final : public btBroadphaseInterface {
  public:
    // `layers` is read at every pass, so later changes to it count; `pairs` presizes the list
    // of trigger overlaps.
    LayeredBroadphase(const LayerMatrix& layers, int pairs);
    ~LayeredBroadphase() override;
    LayeredBroadphase(const LayeredBroadphase&) = delete;
    LayeredBroadphase& operator=(const LayeredBroadphase&) = delete;

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                   void* userPtr, int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    // Also files the proxy again when its filter words have changed since.
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0),
                 const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    btOverlappingPairCache* getOverlappingPairCache() override { return &pairs_; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &pairs_; }
    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override;
    void printStats() override {}

    // Trigger pairs found overlapping by the last pass, each once, objects as Bullet's.
    using ObjectPair = std::pair<const btCollisionObject*, const btCollisionObject*>;
    const std::vector<ObjectPair>& TriggerOverlaps() const { return triggerOverlaps_; }

    static int TreeOf(const btBroadphaseProxy* proxy);
    // Asks the cache for the proxy's tree node, which a move reads first.
    static void PrefetchNode(const btBroadphaseProxy* proxy);

  private:
    struct Proxy;
    static constexpr int kKinds = 5;
    static constexpr int kCompoundTree = 32 * kKinds;
    static constexpr int kTrees = kCompoundTree + 1;
    static constexpr int kParkedTree = kTrees;  // not a tree: parked proxies are in none

    bool TreesMeet(int a, int b) const;
    // Takes the proxy out of its tree or the movers and files it under `tree`: among the
    // movers when `moving` and it fits the grid, else in the tree.
    void File(Proxy& p, int tree, bool moving);
    void Unfile(Proxy& p);
    // Whether the proxy may be filed among the movers under `tree`.
    static bool Movable(const Proxy& p, int tree);
    // Files again each grid marked in `want` whose movers moved, came or went since.
    void FileGrids(const std::array<bool, kTrees>& want);
    // Pairs among the movers: within a tree that meets itself, and between two that meet.
    void MoverPairs();
    // The pair found by any of the three searches: decided here, or handed to the cache.
    void Found(btBroadphaseProxy* a, btBroadphaseProxy* b);
    static btDbvtVolume BoundsOf(const Proxy& p);

    const LayerMatrix& layers_;
    btHashedOverlappingPairCache pairs_;
    std::array<btDbvt, kTrees> trees_;
    std::vector<std::unique_ptr<Proxy>> proxies_;
    std::vector<Proxy*> free_;
    std::vector<ObjectPair> triggerOverlaps_;
    std::vector<int> live_;  // trees holding something, this pass
    btAlignedObjectArray<const btDbvtNode*> stack_;
    int nextId_ = 1;
    std::vector<Proxy*> movers_;  // small colliders that moved lately, in no tree
    // What pairing two movers reads, so two spheres are decided without their proxies,
    // objects and shapes (a crowd's are far apart in memory); kept at every bounds change,
    // which follows every change of pose, shape or filter words.
    struct MoverState {
        btVector3 min, max;  // its bounds
        btVector3 center;    // a sphere's centre
        const btCollisionObject* object;
        btScalar radius;     // a sphere's; below 0 for other shapes
        uint32_t movedPass;  // the pass before which it last moved
        int tree;            // the tree it left
        uint32_t group, mask;
    };
    MoverState StateOf(const Proxy& p, int tree) const;
    // Movers `i` < `j` (in the movers' order): decided as `Found` decides them.
    void FoundMovers(uint32_t i, uint32_t j);
    std::vector<MoverState> moverStates_;  // by mover, dense for filing the grids
    // Per tree: the grid of its movers (made when it first has one), whether it is behind them,
    // and how many there are.
    std::array<std::unique_ptr<MoverGrid>, kTrees> grids_;
    std::array<bool, kTrees> gridStale_{};
    std::array<int, kTrees> moverCount_{};
    std::vector<int> moverTrees_;  // trees with movers, this pass
    std::array<bool, kTrees> want_{};
    // Per tree with movers: the trees whose grids its movers look in this pass.
    std::vector<int> probes_;
    std::array<int, kTrees> probesFrom_{}, probesTo_{};
    uint32_t pass_ = 0;
    std::vector<int> meets_;  // per tree with movers this pass: the live trees it meets
    std::array<int, kTrees> meetsFrom_{}, meetsTo_{};
    std::array<uint32_t, kTrees> meetsPass_{};
};

}  // namespace eng::physics
