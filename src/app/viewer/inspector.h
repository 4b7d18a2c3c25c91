#pragma once
// The inspector overlay (F1): the scene's hierarchy, and the selected object's transform and
// the reflected fields of its components, read live each frame. Plain values (flags, numbers,
// text) can be changed in place; everything else shows as its scene-file form. Edited fields
// are remembered and can be written back into the scene file (WriteEdits).
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/refs.h"

namespace eng {
class World;
class Entity;
class Component;
struct FieldInfo;
}  // namespace eng

namespace app {

class LiveScene;

class Inspector {
  public:
    // Draws the overlay's windows for this frame (inside an ImGui frame).
    void Draw(eng::World& world, double framesPerSecond);
    void Select(eng::Entity* entity);
    // The selection as a path of names from its root, and back (after a reload).
    std::string SelectedPath() const;
    void SelectPath(eng::World& world, const std::string& path);

    // The scene file edits go to, and the ids it was loaded with; edits made before are dropped.
    void SetSceneFiles(LiveScene& live);
    // Writes every edited field into the scene file; what was written or why not, in a line.
    std::string WriteEdits();

  private:
    struct Edit {
        eng::EntityRef entity;
        eng::Ref<eng::Component> component;
        std::string field;
    };
    void Edited(eng::Component& c, const eng::FieldInfo& field);

    void Tree(eng::Entity& e);
    void Details(eng::Entity& e);
    void Field(eng::Component& c, const eng::FieldInfo& field);

    eng::EntityRef selected_;
    std::vector<Edit> edits_;
    std::filesystem::path sceneFile_;
    const std::map<std::string, eng::EntityRef>* ids_ = nullptr;
};

}  // namespace app
