#pragma once
// Where the run harness presses to click a UI widget.
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace eng {

class Entity;
class World;

// The screen centre (pixels, y from the bottom) of the first active object of that name (or
// that "Root/Child" path) carrying a live widget under a canvas. False with a message otherwise.
bool FindClickPoint(World& world, std::string_view objectName, Vec2& centre, std::string& error);
// The same for a given object.
bool FindClickPoint(const Entity& object, Vec2& centre, std::string& error);

}  // namespace eng
