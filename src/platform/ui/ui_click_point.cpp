/*
 * Finds the screen point at which to press a named widget, or explains why there is none. The name
 * lookup picks one object and hands it to the other overload, which checks activity, then a live
 * widget, then a canvas. The centre is written only on success.
 */
#include "platform/ui/ui_click_point.h"

#include "platform/core/world.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_widget.h"

namespace eng {

namespace {
bool HasLiveWidget(const Entity& e) {
    for (const auto& c : e.components())
        if (auto* w = dynamic_cast<const UiWidget*>(c.get()); w && w->IsLive()) return true;
    return false;
}
}  // namespace

bool FindClickPoint(const Entity& object, Vec2& centre, std::string& error) {
    // Tested before the widget check so that an inactive object gets its own message.
    if (!object.activeInHierarchy()) {
        error = "'" + object.name() + "' is not active";
        return false;
    }
    if (!HasLiveWidget(object)) {
        error = "'" + object.name() + "' is not a UI widget";
        return false;
    }
    UiPlacement p;
    if (!PlaceOnScreen(object, p)) {
        error = "'" + object.name() + "' is not under a UiCanvas";
        return false;
    }
    centre = p.center;
    return true;
}

bool FindClickPoint(World& world, std::string_view objectName, Vec2& centre, std::string& error) {
    // Prefer a widget among several objects of that name; else report on the first one.
    const Entity* first = nullptr;
    const Entity* widget = nullptr;
    world.Visit(
        [&](Entity& e) {
            if (e.name() != objectName) return false;
            if (!first) first = &e;
            // The first match of any kind is kept as well, so that a failure can say what is wrong
            // with that object.
            if (HasLiveWidget(e)) widget = &e;
            return widget != nullptr;
        },
        false);
    if (widget) return FindClickPoint(*widget, centre, error);
    // A path is tried only after no live widget bears the whole string as its name, and before
    // falling back to the first plain match.
    if (objectName.find('/') != std::string_view::npos)
        if (const Entity* byPath = world.FindPath(objectName)) return FindClickPoint(*byPath, centre, error);
    if (first) return FindClickPoint(*first, centre, error);
    error = "no active object named '" + std::string(objectName) + "'";
    return false;
}

}  // namespace eng
