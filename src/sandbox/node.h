#pragma once
// One cell of the path-finding grid. Nodes are made once with the grid and reused by every
// search, which leaves its costs and parent links in them.
#include "platform/base/types.h"
#include "sandbox/heap.h"

class Node {
  public:
    bool walkable;
    eng::Vec3 nodeWorldPosition;
    int gridX;
    int gridY;
    int gCost = 0;           // from the search's start
    int hCost = 0;           // estimate to the search's target
    Node* parent = nullptr;  // the node this one was reached from in the latest search

    Node(bool _walkable, eng::Vec3 _worldPos, int _gridX, int _gridY)
        : walkable(_walkable), nodeWorldPosition(_worldPos), gridX(_gridX), gridY(_gridY) {}

    int fCost() const { return gCost + hCost; }

    int HeapIndex() const { return heapIndex; }
    void SetHeapIndex(int index) { heapIndex = index; }

    // Positive when this node should leave the open set first: lower fCost, then lower hCost.
    int CompareTo(const Node& nodeToCompare) const {
        int compare = Order(fCost(), nodeToCompare.fCost());
        if (compare == 0) compare = Order(hCost, nodeToCompare.hCost);
        return -compare;
    }

  private:
    static int Order(int a, int b) { return (a > b) - (a < b); }

    int heapIndex = 0;
};

static_assert(IHeapItem<Node>);
