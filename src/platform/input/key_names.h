#pragma once
// The names keys go by (lower case, as the window reports them): letters, digits, "f1" to "f12",
// "space", "return", "escape", "tab", "backspace", "left shift", "right ctrl", the arrows "up",
// "down", "left", "right", "keypad 1", punctuation ("-", ",", "/") and the like.
#include <string_view>

namespace eng {

// True for a name a key can have; upper-case letters are folded as Input does.
bool IsKeyName(std::string_view name);

}  // namespace eng
