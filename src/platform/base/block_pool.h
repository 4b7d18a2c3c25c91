#pragma once
// Recycled memory blocks for small objects made and dropped at a high rate, such as the frames
// of timed routines. A freed block waits on a free list of its size class and serves the next
// request of that class, so a steady load asks the heap for nothing. Each thread keeps its own
// lists (a block may be freed on another thread than the one that took it); the blocks a thread
// holds never outnumber the most it had in use at once. Under AddressSanitizer every request
// goes straight to operator new, so that use after free is still caught.
#include <cstddef>

namespace eng::block_pool {

inline constexpr std::size_t kGranule = 16;    // sizes are rounded up to a multiple of this
inline constexpr std::size_t kLargest = 2048;  // larger requests go straight to operator new

// A block of at least `size` bytes, aligned for any type of ordinary alignment.
void* Allocate(std::size_t size);
// Gives back a block from Allocate; `size` is the size it was asked for.
void Free(void* p, std::size_t size) noexcept;

// False when every block goes back to the heap at once (AddressSanitizer builds).
bool Recycles();
// Blocks waiting on this thread's free lists.
std::size_t SpareBlocks();

}  // namespace eng::block_pool
