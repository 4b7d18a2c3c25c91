/*
 * Turns the feed of button and key states into per-frame answers: held now, went down, went up.
 * The feeding calls go through State::Set, which derives the edges from changes; BeginFrame clears
 * edges and scroll but leaves held flags and the pointer, so a key stays held across frames
 * without being fed again. Names are folded to lower case both when stored and when looked up, and
 * the two sides must keep agreeing.
 */
#include "platform/input/input.h"

#include <utility>

namespace eng {

namespace {

std::string Folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool HasUpper(std::string_view name) {
    for (char c : name)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

bool ValidButton(int button) {
    return button >= 0 && button < Input::kButtonCount;
}

}  // namespace

// Edges come from changes alone, so feeding down twice gives one press. Down and then up within
// one frame leaves pressed and released both set with held false, so a quick tap is still seen.
void Input::State::Set(bool down) {
    if (down && !held) pressed = true;
    if (!down && held) released = true;
    held = down;
}

bool Input::ButtonPressed(int button) const {
    return ValidButton(button) && buttons_[button].pressed;
}
bool Input::ButtonHeld(int button) const {
    return ValidButton(button) && buttons_[button].held;
}
bool Input::ButtonReleased(int button) const {
    return ValidButton(button) && buttons_[button].released;
}

const Input::State* Input::FindKey(std::string_view name) const {
    // The map compares string views directly, so a name without capitals is looked up without
    // building a string.
    auto it = HasUpper(name) ? keys_.find(Folded(name)) : keys_.find(name);
    return it == keys_.end() ? nullptr : &it->second;
}

bool Input::KeyPressed(std::string_view name) const {
    const State* s = FindKey(name);
    return s && s->pressed;
}
bool Input::KeyHeld(std::string_view name) const {
    const State* s = FindKey(name);
    return s && s->held;
}
bool Input::KeyReleased(std::string_view name) const {
    const State* s = FindKey(name);
    return s && s->released;
}

float Input::Axis(std::string_view name) const {
    return name == kScrollAxis ? scroll_ : 0.0f;
}

bool Input::IsPointerOverUi() const {
    return overUi_ ? overUi_(pointer_) : false;
}

void Input::BeginFrame() {
    for (State& b : buttons_) b.pressed = b.released = false;
    for (auto& [name, k] : keys_) k.pressed = k.released = false;
    scroll_ = 0;
}

void Input::SetButton(int button, bool down) {
    if (ValidButton(button)) buttons_[button].Set(down);
}

Input::Snapshot Input::Take() const {
    Snapshot s;
    for (int i = 0; i < kButtonCount; ++i) s.buttons[i] = buttons_[i];
    s.keys = keys_;
    s.pointer = pointer_;
    s.scroll = scroll_;
    return s;
}

void Input::Restore(const Snapshot& s) {
    for (int i = 0; i < kButtonCount; ++i) buttons_[i] = s.buttons[i];
    keys_ = s.keys;
    pointer_ = s.pointer;
    scroll_ = s.scroll;
}

void Input::SetKey(std::string_view name, bool down) {
    keys_[Folded(name)].Set(down);
}

}  // namespace eng
