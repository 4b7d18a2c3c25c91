#pragma once
// A size-class slab allocator for components. Components of one size sit side by side in
// memory, so the per-frame steps walk dense memory instead of hopping between objects.
// Freed blocks are reused; memory goes back to the system only at exit. Not thread-safe:
// the engine runs on one thread. Under AddressSanitizer it defers to malloc so that
// use-after-free is still caught.
#include <cstddef>

namespace eng::slab {

void* Allocate(std::size_t size);
void Free(void* p, std::size_t size) noexcept;

}  // namespace eng::slab
