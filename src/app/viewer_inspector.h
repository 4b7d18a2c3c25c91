#pragma once
// The inspector overlay (F1): the scene's hierarchy, and the selected object's transform and
// the reflected fields of its components, read live each frame. Plain values (flags, numbers,
// text) can be changed in place; everything else shows as its scene-file form.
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
    // Draws the overlay's windows for this frame (inside an ImGui frame).
    void Draw(eng::World& world, double framesPerSecond);
    void Select(eng::Entity* entity);

  private:
    void Tree(eng::Entity& e);
    void Details(eng::Entity& e);
    void Field(eng::Component& c, const eng::FieldInfo& field);

    eng::EntityRef selected_;
};

}  // namespace app
