#pragma once
// Raw-text helpers for content files: a nesting check made before parsing (the JSON
// library's copies and prints recurse, so a hostile file must not reach them too deep), and
// the line of a JSON pointer, for messages.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// Lists and objects may nest this deep in any content file.
inline constexpr int kMaxJsonDepth = 1000;

// The byte offset of the first bracket that opens level maxDepth + 1, or npos when none does.
size_t FindTooDeep(std::string_view text, int maxDepth = kMaxJsonDepth);

// 1-based line and column of a byte offset.
struct TextPlace {
    size_t line = 1;
    size_t column = 1;
};
TextPlace PlaceOfOffset(std::string_view text, size_t offset);

// The byte offset of the value a JSON pointer names (as far as the text holds it: a pointer
// into a missing member stops at its nearest existing parent); 0 for "" or text that does
// not parse.
size_t OffsetOfPointer(std::string_view text, std::string_view pointer);

// Everything the nesting check says, as "file: line L, column C: reason"; empty when fine.
std::string NestingError(const std::string& file, std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace eng
