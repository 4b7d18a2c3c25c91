#pragma once
// What an older C++ library lacks (the browser build's libc++ 13), given under the standard's
// names so that the rest of the code is written once, for C++20. Include it in place of
// <coroutine>, <bit> or <charconv>.
#include <bit>
#include <charconv>
#include <version>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using experimental::coroutine_handle;
using experimental::coroutine_traits;
using experimental::noop_coroutine;
using experimental::noop_coroutine_handle;
using experimental::suspend_always;
using experimental::suspend_never;
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "bit_cast needs types of one size");
    return __builtin_bit_cast(To, from);
}
#endif

namespace compat_detail {
inline float Parse(const char* text, char** end, float) {
    return strtof(text, end);
}
inline double Parse(const char* text, char** end, double) {
    return strtod(text, end);
}

// The shortest text that reads back as the same value, as the standard's to_chars gives.
template <class T>
to_chars_result ToChars(char* first, char* last, T value, int maxDigits) {
    char buf[64];
    int n = 0;
    for (int digits = 1; digits <= maxDigits; ++digits) {
        n = snprintf(buf, sizeof buf, "%.*g", digits, double(value));
        if (Parse(buf, nullptr, T()) == value || value != value) break;
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    memcpy(first, buf, size_t(n));
    return {first + n, errc()};
}

// Reads a number as from_chars does: no leading space or '+', as much as makes a number.
template <class T>
from_chars_result FromChars(const char* first, const char* last, T& value) {
    if (first == last || *first == ' ' || *first == '+' || (*first >= '\t' && *first <= '\r'))
        return {first, errc::invalid_argument};
    char buf[128];
    size_t n = min(size_t(last - first), sizeof buf - 1);
    memcpy(buf, first, n);
    buf[n] = '\0';
    char* end = nullptr;
    errno = 0;
    T v = Parse(buf, &end, T());
    if (end == buf) return {first, errc::invalid_argument};
    if (errno == ERANGE) return {first + (end - buf), errc::result_out_of_range};
    value = v;
    return {first + (end - buf), errc()};
}
}  // namespace compat_detail

inline to_chars_result to_chars(char* first, char* last, float value) {
    return compat_detail::ToChars(first, last, value, 9);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return compat_detail::ToChars(first, last, value, 17);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return compat_detail::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return compat_detail::FromChars(first, last, value);
}

}  // namespace std
#endif
