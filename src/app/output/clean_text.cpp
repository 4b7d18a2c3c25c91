/*
 * Cleans byte strings for output by decoding them one UTF-8 character at a time. ValidUtf8 and
 * PrintableText share the loop in Clean, which copies what CharLength accepts and replaces the
 * rest. TailOnBoundary works on its own and moves a cut forward past a split character.
 */
#include "app/output/clean_text.h"

#include <cstdint>

namespace app {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed character at text[i], or 0 when the byte starts none.
size_t CharLength(std::string_view text, size_t i, uint32_t& code) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = 0;
    uint32_t min = 0;
    if (c < 0x80) {
        code = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 2, code = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3, code = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4, code = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = static_cast<unsigned char>(text[i + k]);
        if (!Continuation(d)) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (d & 0x3F);
    }
    // The minimum rejects overlong forms, such as E0 80 80 for code 0; surrogates and codes past
    // the Unicode range are refused too.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return n;
}

std::string Clean(std::string_view text, bool printable) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t code = 0;
        const size_t n = CharLength(text, i, code);
        if (n == 0) {
            out += kReplacement;
            // Only one byte is skipped, so a good character right after a broken one survives: E2
            // 82 41 gives two replacements, then "A".
            ++i;
            continue;
        }
        if (printable && (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)))
            out += ' ';
        else
            out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    return Clean(text, false);
}

std::string PrintableText(std::string_view text) {
    return Clean(text, true);
}

std::string_view TailOnBoundary(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // For two three-byte characters and maxBytes 4, start is 2, inside the first; it moves to 3
    // and the second is returned whole. The result is a view, valid only as long as the caller's
    // text.
    size_t start = text.size() - maxBytes;
    // At most three continuation bytes belong to the character cut in two.
    for (int k = 0; k < 3 && start < text.size() && Continuation(static_cast<unsigned char>(text[start]));
         ++k)
        ++start;
    return text.substr(start);
}

}  // namespace app
