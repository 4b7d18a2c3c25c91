#pragma once
// Outside text made safe to print: a child's error output, a forged part's words. Bad UTF-8 would
// make the JSON writer throw; control characters would move a terminal's cursor or forge lines.
#include <string>
#include <string_view>

namespace app {

// Valid UTF-8: each byte that does not belong to a well-formed character becomes U+FFFD.
std::string ValidUtf8(std::string_view text);

// ValidUtf8, and every control character (C0, DEL, C1; tab and line breaks too) becomes a space.
std::string PrintableText(std::string_view text);

// The last at most maxBytes bytes of text, starting on a character boundary.
std::string_view TailOnBoundary(std::string_view text, size_t maxBytes);

}  // namespace app
