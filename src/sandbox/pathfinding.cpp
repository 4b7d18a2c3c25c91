#include "sandbox/pathfinding.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/entity.h"
#include "platform/core/routine_awaiters.h"
#include "platform/core/world.h"
#include "sandbox/path_request_manager.h"

void Pathfinding::Describe(eng::TypeBuilder<Pathfinding>&) {}

void Pathfinding::OnCreate() {
    requestManager = entity().Get<PathRequestManager>();
    grid = entity().Get<Grid>();
}

Grid* Pathfinding::FindGrid() {
    if (!grid) grid = entity().Get<Grid>();
    return grid.Get();
}

PathRequestManager* Pathfinding::FindRequestManager() {
    if (!requestManager) requestManager = entity().Get<PathRequestManager>();
    return requestManager.Get();
}

void Pathfinding::StartFindPath(eng::Vec3 startPos, eng::Vec3 targetPos) {
    world().routines().Start(*this, FindPath(startPos, targetPos), "FindPath");
}

namespace {
// Answers the request as failed when the search ends unanswered: its object went inactive or
// was destroyed while it waited for its next frame. Else the manager would stay busy for good.
struct UnansweredSearch {
    eng::Ref<PathRequestManager> manager;
    bool answered = false;
    ~UnansweredSearch() {
        if (!answered)
            if (PathRequestManager* m = manager.Get()) m->FinishedProcessingPath({}, false);
    }
};
}  // namespace

eng::Routine Pathfinding::FindPath(eng::Vec3 startPos, eng::Vec3 targetPos) {
    UnansweredSearch unanswered{FindRequestManager()};
    std::vector<eng::Vec3> waypoints;
    bool pathSuccess = false;

    Grid* g = FindGrid();
    Node* startNode = g ? g->NodeFromWorldPoint(startPos) : nullptr;
    Node* targetNode = g ? g->NodeFromWorldPoint(targetPos) : nullptr;
    // A point on no cell is answered like a blocked one: no route.
    if (startNode && targetNode && startNode->walkable && targetNode->walkable)
        pathSuccess = Search(*startNode, *targetNode);

    co_await eng::NextFrame{};

    if (pathSuccess) waypoints = RetracePath(*startNode, *targetNode);
    unanswered.answered = true;
    if (PathRequestManager* manager = FindRequestManager())
        manager->FinishedProcessingPath(waypoints, pathSuccess);
}

// Must run before each search. A node is in the open set at most once, so room for one entry per
// cell is enough.
void Pathfinding::PrepareSearch(Grid& g) {
    const int cells = g.MaxSize();
    if (openSet_.capacity() != cells) openSet_ = Heap<Node>(cells);
    openSet_.Clear();
    if (closedStamp_.size() != static_cast<size_t>(cells)) {
        closedStamp_.assign(static_cast<size_t>(cells), 0);
        searchStamp_ = 0;
    }
    // Raising the stamp reopens every cell without clearing the array: cells closed by search 7
    // hold 7 and read as open once the stamp is 8. Zero is kept for cells not closed yet, so the
    // stamp restarts at 1.
    if (++searchStamp_ == 0) {  // wrapped: old marks would read as closed
        std::fill(closedStamp_.begin(), closedStamp_.end(), 0);
        searchStamp_ = 1;
    }
}

bool Pathfinding::Search(Node& startNode, Node& targetNode) {
    Grid* g = FindGrid();
    ENG_ASSERT(g != nullptr, "path finding needs a grid on its object");
    PrepareSearch(*g);

    // Costs are counted from this search's start, so they never grow from search to search.
    startNode.gCost = 0;
    openSet_.Add(&startNode);
    Node* neighbours[8];
    while (openSet_.Count() > 0) {
        Node* currentNode = openSet_.RemoveFirst();
        closedStamp_[static_cast<size_t>(g->IndexOf(*currentNode))] = searchStamp_;
        // The target is accepted when it leaves the heap, not when it is first seen, since a
        // cheaper way to it may still turn up while it waits.
        if (currentNode == &targetNode) return true;

        const int count = g->GetNeighbours(*currentNode, neighbours);
        for (int i = 0; i < count; i++) {
            Node* neighbour = neighbours[i];
            if (!neighbour->walkable ||
                closedStamp_[static_cast<size_t>(g->IndexOf(*neighbour))] == searchStamp_)
                continue;
            const int newMovementCostToNeighbour = currentNode->gCost + GetDistance(*currentNode, *neighbour);
            const bool inOpenSet = openSet_.Contains(neighbour);
            // A node outside the open set may still carry gCost from an earlier search, so its old
            // value must not decide; the second test overwrites it regardless.
            if (newMovementCostToNeighbour < neighbour->gCost || !inOpenSet) {
                neighbour->gCost = newMovementCostToNeighbour;
                neighbour->hCost = GetDistance(*neighbour, targetNode);
                neighbour->parent = currentNode;
                // A cheaper way to a node already waiting must move it up, or the heap
                // hands out nodes out of order and the route is no longer the shortest.
                if (inOpenSet)
                    openSet_.UpdateItem(neighbour);
                else
                    openSet_.Add(neighbour);
            }
        }
    }
    return false;
}

// Follows the parent links back from the end. For a route S, A, B, E the list is E, B, A;
// SimplifyPath drops E, and the reversal gives A, B. Equal or adjacent start and end nodes give no
// waypoints although the search succeeded.
std::vector<eng::Vec3> Pathfinding::RetracePath(const Node& startNode, const Node& endNode) {
    std::vector<const Node*> path;
    for (const Node* currentNode = &endNode; currentNode && currentNode != &startNode;
         currentNode = currentNode->parent)
        path.push_back(currentNode);
    std::vector<eng::Vec3> waypoints = SimplifyPath(path);
    std::reverse(waypoints.begin(), waypoints.end());
    return waypoints;
}

std::vector<eng::Vec3> Pathfinding::SimplifyPath(const std::vector<const Node*>& path) {
    std::vector<eng::Vec3> waypoints;
    for (size_t i = 1; i < path.size(); i++) waypoints.push_back(path[i]->nodeWorldPosition);
    return waypoints;
}

// The shorter axis is covered by diagonal steps and the rest by straight ones: offsets 5 and 2
// give 14 * 2 + 10 * 3 = 58. Used both as step cost and as estimate, it never exceeds the real
// cost, which A* needs to find the shortest route.
int Pathfinding::GetDistance(const Node& nodeA, const Node& nodeB) {
    const int dstX = std::abs(nodeA.gridX - nodeB.gridX);
    const int dstY = std::abs(nodeA.gridY - nodeB.gridY);
    if (dstX > dstY) return 14 * dstY + 10 * (dstX - dstY);
    return 14 * dstX + 10 * (dstY - dstX);
}
