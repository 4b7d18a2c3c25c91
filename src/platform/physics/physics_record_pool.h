#pragma once
// Records of the physics world, owned in chunks and named by generational slot ids.
// Addresses never move, and records made one after another sit side by side, so walking
// them in creation order walks memory in order (pushing thousands of poses a frame is
// otherwise mostly cache misses). Freed slots are reused last-freed first, each time
// with a new generation, so an old id never reaches the new record.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/base/assert.h"
#include "platform/base/handle.h"

namespace eng::physics {

template <class T>
class RecordPool {
  public:
    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool() { Clear(); }

    // Builds a fresh record; `id` receives its handle.
    T& Add(SlotId& id) {
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(generations_.size());
            if (index % kChunk == 0) chunks_.push_back(std::make_unique<Cell[]>(kChunk));
            generations_.push_back(0);
        }
        uint32_t generation = (generations_[index] & ~kDead) + 1;
        if (generation >= kDead) generation = 1;  // wraps, skipping 0, the empty handle
        generations_[index] = generation;
        id = SlotId{index, generation};
        ++live_;
        return *new (Address(index)) T();
    }

    void Remove(SlotId id) {
        T* r = Get(id);
        ENG_ASSERT(r != nullptr, "removing a stale or empty handle");
        r->~T();
        generations_[id.index] |= kDead;
        free_.push_back(id.index);
        --live_;
    }

    T* Get(SlotId id) const {
        if (id.index >= generations_.size() || id.generation == 0 ||
            generations_[id.index] != id.generation) {
            return nullptr;
        }
        return std::launder(reinterpret_cast<T*>(Address(id.index)));
    }

    size_t LiveCount() const { return live_; }

    // Every live record, by slot index.
    template <class F>
    void ForEach(F&& f) const {
        for (uint32_t i = 0; i < generations_.size(); ++i) {
            if (!(generations_[i] & kDead)) f(*std::launder(reinterpret_cast<T*>(Address(i))));
        }
    }

    void Clear() {
        for (uint32_t i = 0; i < generations_.size(); ++i) {
            if (!(generations_[i] & kDead)) Remove(SlotId{i, generations_[i]});
        }
    }

  private:
    static constexpr uint32_t kChunk = 128;
    // Marks a free slot; generations handed out never carry it.
    static constexpr uint32_t kDead = 1u << 31;
    struct alignas(T) Cell {
        unsigned char bytes[sizeof(T)];
    };
    void* Address(uint32_t index) const { return chunks_[index / kChunk][index % kChunk].bytes; }

    std::vector<std::unique_ptr<Cell[]>> chunks_;
    std::vector<uint32_t> generations_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

}  // namespace eng::physics
