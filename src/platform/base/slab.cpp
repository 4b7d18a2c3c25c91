/*
 * Rounds a request of up to 1024 bytes to a multiple of 16 and serves it from that size's own
 * pool: first the most recently freed block, then the next piece of the newest 64 KiB chunk, then
 * a new chunk. Larger requests go to malloc. Free makes the same choice from the size it is given,
 * so that must be the size passed to Allocate.
 */
#include "platform/base/slab.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "platform/base/sanitizers.h"

namespace eng::slab {
namespace {

constexpr bool kPassThrough = kAddressSanitizer;

constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxSize = 1024;
constexpr std::size_t kClasses = kMaxSize / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

// The link is stored in the freed block itself, so the free list needs no memory of its own.
struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* cursor = nullptr;  // bump pointer inside the newest chunk
    char* end = nullptr;
};

struct Pools {
    SizeClass classes[kClasses];
    std::vector<void*> chunks;
    ~Pools() {
        for (void* c : chunks) std::free(c);
    }
};

Pools& State() {
    static Pools pools;
    return pools;
}

// Sizes 1 to 16 give 0, 17 gives 1 and 1024 gives 63. Zero would wrap around, so callers raise it
// to 1 first.
std::size_t ClassOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule - 1;
}

}  // namespace

void* Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (kPassThrough || size > kMaxSize) {
        if (void* p = std::malloc(size)) return p;
        throw std::bad_alloc();
    }
    Pools& pools = State();
    SizeClass& sc = pools.classes[ClassOf(size)];
    if (FreeBlock* b = sc.free) {
        sc.free = b->next;
        return b;
    }
    std::size_t block = (ClassOf(size) + 1) * kGranule;
    if (sc.cursor == nullptr || sc.cursor + block > sc.end) {
        void* chunk = std::aligned_alloc(64, kChunkBytes);
        if (!chunk) throw std::bad_alloc();
        pools.chunks.push_back(chunk);
        sc.cursor = static_cast<char*>(chunk);
        sc.end = sc.cursor + kChunkBytes;
    }
    void* p = sc.cursor;
    sc.cursor += block;
    return p;
}

void Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0) size = 1;
    if (kPassThrough || size > kMaxSize) {
        std::free(p);
        return;
    }
    SizeClass& sc = State().classes[ClassOf(size)];
    auto* b = static_cast<FreeBlock*>(p);
    b->next = sc.free;
    sc.free = b;
}

}  // namespace eng::slab
