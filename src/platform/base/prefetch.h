#pragma once
// Cache hints: ask for memory that a loop will read a few rounds later. They change nothing
// the code does, only when the memory arrives; where the compiler has no such hint, nothing.
#include <cstddef>

namespace eng {

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// Every cache line of `bytes` bytes from p.
inline void PrefetchBytes(const void* p, size_t bytes) {
    for (size_t at = 0; at < bytes; at += 64) Prefetch(static_cast<const char*>(p) + at);
}

}  // namespace eng
