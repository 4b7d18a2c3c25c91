#pragma once
// A binary heap for the A* open set. The item that compares greatest sits in slot 0; the
// children of slot i are 2i + 1 and 2i + 2. Items are kept by pointer and remember their own
// slot, so membership tests and re-ordering after a cost change need no search.
#include <concepts>
#include <vector>

#include "platform/base/assert.h"

// What the heap needs of an item: CompareTo (positive when it should leave the heap first)
// and the slot it occupies, read and written through HeapIndex.
template <class T>
concept IHeapItem = requires(T& item, const T& other, int index) {
    { item.CompareTo(other) } -> std::convertible_to<int>;
    { item.HeapIndex() } -> std::convertible_to<int>;
    item.SetHeapIndex(index);
};

template <IHeapItem T>
class Heap {
  public:
    // Room for maxHeapSize items; the capacity never changes.
    explicit Heap(int maxHeapSize) : items(static_cast<size_t>(maxHeapSize), nullptr) {
        ENG_ASSERT(maxHeapSize >= 0, "a heap cannot have a negative capacity");
    }

    void Add(T* item) {
        ENG_ASSERT(currentItemCount < static_cast<int>(items.size()), "the heap is full");
        item->SetHeapIndex(currentItemCount);
        items[static_cast<size_t>(currentItemCount)] = item;
        SortUp(item);
        currentItemCount++;
    }

    // Takes out the item that compares greatest.
    T* RemoveFirst() {
        ENG_ASSERT(currentItemCount > 0, "removing from an empty heap");
        T* firstItem = items[0];
        currentItemCount--;
        items[0] = items[static_cast<size_t>(currentItemCount)];
        items[0]->SetHeapIndex(0);
        SortDown(items[0]);
        return firstItem;
    }

    // The item now compares greater than before (its cost went down): move it up.
    void UpdateItem(T* item) { SortUp(item); }

    int Count() const { return currentItemCount; }

    // Only slots below the count hold this heap's items, so an item left over from an
    // earlier use of the heap never reads as a member.
    bool Contains(const T* item) const {
        const int index = item->HeapIndex();
        return index >= 0 && index < currentItemCount && items[static_cast<size_t>(index)] == item;
    }

    // Empties the heap for reuse; the capacity stays.
    void Clear() { currentItemCount = 0; }

    int capacity() const { return static_cast<int>(items.size()); }

  private:
    void SortDown(T* item) {
        while (true) {
            const int childIndexLeft = item->HeapIndex() * 2 + 1;
            const int childIndexRight = childIndexLeft + 1;
            if (childIndexLeft >= currentItemCount) return;
            int swapIndex = childIndexLeft;
            if (childIndexRight < currentItemCount && items[static_cast<size_t>(childIndexLeft)]->CompareTo(
                                                          *items[static_cast<size_t>(childIndexRight)]) < 0)
                swapIndex = childIndexRight;
            T* child = items[static_cast<size_t>(swapIndex)];
            if (item->CompareTo(*child) < 0)
                Swap(item, child);
            else
                return;
        }
    }

    void SortUp(T* item) {
        while (true) {
            const int parentIndex = (item->HeapIndex() - 1) / 2;  // cut toward zero: slot 0 is its own parent
            T* parentItem = items[static_cast<size_t>(parentIndex)];
            if (item->CompareTo(*parentItem) > 0)
                Swap(item, parentItem);
            else
                return;
        }
    }

    void Swap(T* itemA, T* itemB) {
        const int indexA = itemA->HeapIndex();
        const int indexB = itemB->HeapIndex();
        items[static_cast<size_t>(indexA)] = itemB;
        items[static_cast<size_t>(indexB)] = itemA;
        itemA->SetHeapIndex(indexB);
        itemB->SetHeapIndex(indexA);
    }

    std::vector<T*> items;
    int currentItemCount = 0;
};
