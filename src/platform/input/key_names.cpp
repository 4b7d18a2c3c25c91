/*
 * Tells whether a text is the name of a key. The text is folded to lower case first, then a single
 * character is tested against letters, digits and a punctuation list, and anything else is looked
 * up in a sorted table.
 */
#include "platform/input/key_names.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace eng {
namespace {

// Named keys, sorted; single printable characters are checked apart.
constexpr std::string_view kNamed[] = {
    "application", "backspace", "capslock",     "delete",     "down",      "end",         "escape",
    "f1",          "f10",       "f11",          "f12",        "f2",        "f3",          "f4",
    "f5",          "f6",        "f7",           "f8",         "f9",        "home",        "insert",
    "keypad *",    "keypad +",  "keypad -",     "keypad .",   "keypad /",  "keypad 0",    "keypad 1",
    "keypad 2",    "keypad 3",  "keypad 4",     "keypad 5",   "keypad 6",  "keypad 7",    "keypad 8",
    "keypad 9",    "keypad =",  "keypad enter", "left",       "left alt",  "left ctrl",   "left gui",
    "left shift",  "menu",      "numlock",      "pagedown",   "pageup",    "pause",       "printscreen",
    "return",      "right",     "right alt",    "right ctrl", "right gui", "right shift", "scrolllock",
    "space",       "tab",       "up",
};

}  // namespace

bool IsKeyName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // One-character names are settled here and do not reach the table. An empty name does reach it
    // and is not found.
    if (folded.size() == 1) {
        const char c = folded[0];
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("'`-=[]\\;,./").find(c) != std::string_view::npos;
    }
    // The search needs kNamed in byte order, so a new name must go in its sorted place: "f10"
    // comes before "f2".
    return std::binary_search(std::begin(kNamed), std::end(kNamed), std::string_view(folded));
}

}  // namespace eng
