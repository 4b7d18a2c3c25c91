/*
 * Serves small requests from per-thread free lists, one for each 16-byte size class, and falls
 * back to operator new when a list is empty. Allocate pops the head that Free pushed, so the block
 * freed last is reused first. Both derive the class from the size, so the two sizes must agree.
 */
#include "platform/base/block_pool.h"

#include <new>

#include "platform/base/sanitizers.h"

namespace eng::block_pool {
namespace {

constexpr bool kPassThrough = kAddressSanitizer;

constexpr std::size_t kClasses = kLargest / kGranule;

// The link sits in the freed block's own first bytes, so waiting blocks need no extra memory.
struct FreeBlock {
    FreeBlock* next;
};

// Sizes 1 to 16 give class 0, 17 gives 1 and 2048 gives 127, the last. Size 0 would wrap around,
// hence the callers raise it to 1.
std::size_t ClassOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule - 1;
}

struct Lists {
    FreeBlock* heads[kClasses] = {};
    std::size_t spare = 0;
    ~Lists();
};

// Set once this thread's lists are gone: blocks freed later (by static destructors at exit,
// say) go straight back to the heap. Trivially destructible, so it outlives the lists.
thread_local constinit bool tlListsGone = false;
thread_local Lists tlLists;

Lists::~Lists() {
    for (FreeBlock*& head : heads) {
        while (FreeBlock* b = head) {
            head = b->next;
            ::operator delete(b);
        }
    }
    spare = 0;
    tlListsGone = true;
}

bool Direct(std::size_t size) {
    return kPassThrough || size > kLargest || tlListsGone;
}

}  // namespace

void* Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (Direct(size)) return ::operator new(size);
    Lists& lists = tlLists;
    const std::size_t c = ClassOf(size);
    if (FreeBlock* b = lists.heads[c]) {
        lists.heads[c] = b->next;
        --lists.spare;
        return b;
    }
    // Takes the full class size, 48 bytes for a request of 40, so that the block fits any later
    // request of its class.
    return ::operator new((c + 1) * kGranule);
}

void Free(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0) size = 1;
    // A pooled block may end up here after the lists are gone; it came from operator new too, so
    // deleting it is valid.
    if (Direct(size)) {
        ::operator delete(p);
        return;
    }
    Lists& lists = tlLists;
    const std::size_t c = ClassOf(size);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = lists.heads[c];
    lists.heads[c] = b;
    ++lists.spare;
}

bool Recycles() {
    return !kPassThrough;
}

std::size_t SpareBlocks() {
    return tlListsGone ? 0 : tlLists.spare;
}

}  // namespace eng::block_pool
