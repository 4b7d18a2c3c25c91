#pragma once
// Generational slot ids and the table that resolves them. A handle is an index plus a
// generation; a default one is empty; once its slot is freed it resolves to null, and a
// reused slot carries a new generation so the old handle never revives.
#include <cstdint>
#include <vector>

#include "platform/base/assert.h"

namespace eng {

struct SlotId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never issued: a default SlotId is empty

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(SlotId a, SlotId b) = default;
};

// Maps SlotIds to non-owning pointers in O(1). Freed slots are reused LIFO.
template <class T>
class SlotTable {
  public:
    SlotId Insert(T* item) {
        ENG_ASSERT(item != nullptr, "cannot insert a null item");
        uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = static_cast<uint32_t>(slots_.size());
            slots_.push_back({nullptr, 0});
        }
        Slot& s = slots_[index];
        s.item = item;
        if (++s.generation == 0) s.generation = 1;  // skip the empty generation on wrap
        return {index, s.generation};
    }

    void Remove(SlotId id) {
        ENG_ASSERT(Get(id) != nullptr, "removing a stale or empty handle");
        slots_[id.index].item = nullptr;
        free_.push_back(id.index);
    }

    T* Get(SlotId id) const {
        if (id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return (s.generation == id.generation && id.generation != 0) ? s.item : nullptr;
    }

    size_t LiveCount() const { return slots_.size() - free_.size(); }

  private:
    struct Slot {
        T* item;
        uint32_t generation;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

}  // namespace eng
