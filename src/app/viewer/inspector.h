#pragma once
// The inspector overlay (F1): the scene's hierarchy, and the selected object's transform and
// the reflected fields of its components, read live each frame. Plain values (flags, numbers,
// text) can be changed in place; everything else shows as its scene-file form. A finished edit
// (a drag let go, a text entered) is told to whoever edits the scene file.
#include <functional>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/core/refs.h"

namespace eng {
class World;
class Entity;
class Component;
struct FieldInfo;
}  // namespace eng

namespace app {

class Inspector {
  public:
    // Draws the overlay's windows for this frame (inside an ImGui frame): where they like, or
    // stacked in the panel given (ImGui's units) when it has a size.
    void Draw(eng::World& world, double framesPerSecond, eng::Vec2 panelTopLeft = eng::Vec2(0),
              eng::Vec2 panelSize = eng::Vec2(0));
    void Select(eng::Entity* entity);
    // The selection as a path of names from its root, and back (after a reload).
    std::string SelectedPath() const;
    void SelectPath(eng::World& world, const std::string& path);

    eng::Entity* selected() const { return selected_.Get(); }
    // Told of each finished edit of a component's field, and of an object's pose.
    std::function<void(eng::Component&, const std::string& field)> onField;
    std::function<void(eng::Entity&)> onPose;
    // The hierarchy's filter: objects whose name holds it, with their parents.
    std::string filter;

  private:
    void Tree(eng::Entity& e);
    // The object's name, or a descendant's, holds the filter.
    bool Shown(const eng::Entity& e) const;
    void Details(eng::Entity& e);
    void Field(eng::Component& c, const eng::FieldInfo& field);

    eng::EntityRef selected_;
};

}  // namespace app
