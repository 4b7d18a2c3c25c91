#pragma once
// A* over the grid on the same scene object. A search runs whole inside one frame step;
// its answer goes to the request manager on the next frame.
#include <cstdint>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "sandbox/grid.h"
#include "sandbox/heap.h"

class PathRequestManager;

class Pathfinding : public eng::Component {
  public:
    eng::Ref<PathRequestManager> requestManager;  // on the same object
    eng::Ref<Grid> grid;                          // on the same object

    static void Describe(eng::TypeBuilder<Pathfinding>& t);

    void OnCreate() override;

    // Starts the routine that searches from startPos to targetPos and reports to the manager.
    void StartFindPath(eng::Vec3 startPos, eng::Vec3 targetPos);

    // The search itself: true when targetNode was reached, its parent links then leading back
    // to startNode. Both must be walkable nodes of the grid.
    bool Search(Node& startNode, Node& targetNode);

    // The waypoints from the node after startNode to the node before endNode.
    std::vector<eng::Vec3> RetracePath(const Node& startNode, const Node& endNode);
    // The centres of path[1..], in list order (path runs from the end node back).
    std::vector<eng::Vec3> SimplifyPath(const std::vector<const Node*>& path);
    // 10 per straight step, 14 per diagonal one.
    static int GetDistance(const Node& nodeA, const Node& nodeB);

  private:
    eng::Routine FindPath(eng::Vec3 startPos, eng::Vec3 targetPos);
    Grid* FindGrid();
    PathRequestManager* FindRequestManager();
    void PrepareSearch(Grid& g);

    // Kept between searches so that a search allocates nothing.
    Heap<Node> openSet_{0};
    std::vector<uint32_t> closedStamp_;  // a cell is closed when its entry equals searchStamp_
    uint32_t searchStamp_ = 0;
};
