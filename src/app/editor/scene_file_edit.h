#pragma once
// Edits of a scene file's text as a designer would write them by hand, each on the entry the
// object was loaded from (found by where the loader read it, never by its name): a field goes
// into the object's own component entry, or becomes an "override" of the template copy it
// belongs to; a pose goes into the entry's position and rotation. The text changes only where
// the edit goes; the rest keeps its layout.
#include <filesystem>
#include <string>

#include "platform/base/types.h"
#include "platform/core/reflect.h"
#include "platform/core/refs.h"
#include "platform/scene/scene_loader.h"

namespace app {

// Where an object's own text stands: its entry's JSON pointer, and its name path below the
// entry when it is part of a template copy (empty for the entry's own object).
struct EntryPlace {
    std::string pointer;
    std::string inside;
};

// The entry of e in the file the loader read as fileDisplay; false with a reason for objects
// made while the scene ran, objects of another file, and parts of a template copy that an
// override could not tell from a same-named sibling.
bool PlaceOf(const eng::SceneLoader& loader, const std::string& fileDisplay, const eng::Entity& e,
             EntryPlace& out, std::string& reason);

// Sets component.field of the object at place to value in text.
bool EditFieldText(std::string& text, const EntryPlace& place, const eng::Entity& entity,
                   const eng::Component& component, const std::string& field, const eng::Json& value,
                   std::string& reason);

// Sets the local position and rotation (Euler degrees) of the entry at place in text.
bool EditPoseText(std::string& text, const EntryPlace& place, const std::string& name, eng::Vec3 position,
                  eng::Vec3 eulerDegrees, std::string& reason);

// Writes text over file: written beside it and renamed, so a failed write leaves the file as it was.
bool ReplaceFile(const std::filesystem::path& file, const std::string& text, std::string& reason);

}  // namespace app
