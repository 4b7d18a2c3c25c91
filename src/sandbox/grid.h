#pragma once
// The walkability grid of the strategy sandbox: a flat layer of square cells laid over the
// ground around the grid's object, each blocked when a collider on `unwalkableMask` touches it.
// It shares its scene object (tagged "A*") with Pathfinding and PathRequestManager.
//
// Cells are tested against the physics world on creation, so the blocking colliders must
// exist by then: list walls before the grid's object in a scene.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/field_traits.h"
#include "platform/core/reflect.h"
#include "sandbox/node.h"

// A fixed 2D array addressed by (column, row), stored column by column.
template <class T>
class GridArray {
  public:
    void Reset(int sizeX, int sizeY, std::vector<T> cells) {
        ENG_ASSERT(cells.size() == static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY),
                   "cell count does not match the grid size");
        sizeX_ = sizeX;
        sizeY_ = sizeY;
        cells_ = std::move(cells);
    }
    T& operator()(int x, int y) { return cells_[Index(x, y)]; }
    const T& operator()(int x, int y) const { return cells_[Index(x, y)]; }
    bool Inside(int x, int y) const { return x >= 0 && x < sizeX_ && y >= 0 && y < sizeY_; }
    int sizeX() const { return sizeX_; }
    int sizeY() const { return sizeY_; }
    size_t size() const { return cells_.size(); }
    T* data() { return cells_.data(); }
    const T* data() const { return cells_.data(); }

  private:
    size_t Index(int x, int y) const {
        ENG_ASSERT(Inside(x, y), "cell outside the grid");
        return static_cast<size_t>(x) * static_cast<size_t>(sizeY_) + static_cast<size_t>(y);
    }
    int sizeX_ = 0;
    int sizeY_ = 0;
    std::vector<T> cells_;
};

class Grid : public eng::Component {
  public:
    static eng::Ref<Grid> instance;  // the latest grid created

    eng::EntityRef playerTransform;  // debug drawing only
    eng::LayerMask unwalkableMask;
    eng::Vec2 gridWorldSize{0};  // width along world x, depth along world z
    float nodeRadius = 0;        // half a cell's side
    bool onlyDisplayPathGizmos = false;
    std::vector<Node*> path;  // debug drawing only

    // Read by nothing; kept so that scenes naming them load.
    eng::EntityRef experimentCube;
    eng::EntityRef wall;
    eng::EntityRef building;
    int incrementerX = 0;
    int incrementerY = 0;
    eng::Vec3 moveCube{0};

    // The cells, by column and row. Node addresses stay fixed after creation.
    GridArray<Node> grid;
    // Each cell's centre with x and z cut toward zero: the key of NodeFromWorldPoint.
    GridArray<eng::Vec3> nodePositions;
    float nodeDiameter = 0;
    int gridSizeX = 0;
    int gridSizeY = 0;

    static void Describe(eng::TypeBuilder<Grid>& t);

    void OnCreate() override;

    int MaxSize() const { return gridSizeX * gridSizeY; }

    // Sizes the grid from the scene values and tests every cell for walls. Call once: nodes
    // handed out before are gone afterwards.
    void CreateGrid();

    // The cell whose cut centre matches the point's cut x and z (the first in column-then-row
    // order when several do), in constant time; null when none does.
    Node* NodeFromWorldPoint(eng::Vec3 worldPosition);

    // The up to eight cells around, inside the grid, in the order (-1,-1), (-1,0), (-1,1),
    // (0,-1), (0,1), (1,-1), (1,0), (1,1) of (column, row) offsets.
    std::vector<Node*> GetNeighbours(const Node& centreNode);
    // The same into a fixed buffer, for the search; returns the count.
    int GetNeighbours(const Node& centreNode, Node* (&out)[8]);

    // The flat index of a node (column * gridSizeY + row), for per-cell arrays.
    int IndexOf(const Node& node) const { return node.gridX * gridSizeY + node.gridY; }

  private:
    static uint64_t CutKey(float x, float z, bool& valid);
    void BuildLookup();

    std::unordered_map<uint64_t, int> lookup_;  // cut (x, z) -> first cell's flat index
};
