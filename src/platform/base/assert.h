#pragma once
// The one assertion for programmer errors. Run-time failures (bad files, unknown
// scenes) are returned as values instead; this is only for broken invariants.
#include <cstdio>
#include <cstdlib>

namespace eng::detail {
[[noreturn]] inline void AssertFail(const char* expr, const char* msg, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s: %s\n", file, line, expr, msg);
    std::abort();
}
}  // namespace eng::detail

#define ENG_ASSERT(cond, msg) \
    ((cond) ? static_cast<void>(0) : ::eng::detail::AssertFail(#cond, msg, __FILE__, __LINE__))
