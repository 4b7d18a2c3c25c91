#pragma once
// Writes a field of a live object back into its scene file as a designer would write it by
// hand: into the object's own component entry, or as an "override" of the template copy it
// belongs to. The file's text is changed only where the value goes; the rest keeps its layout.
#include <filesystem>
#include <map>
#include <string>

#include "platform/core/reflect.h"
#include "platform/core/refs.h"

namespace app {

// The text of a value in the scene files' hand-written spacing: [1, 2, 3], {"a": 1}.
std::string HandWritten(const eng::Json& value);

// Sets component.field of entity to value in text (a scene file that built entity; ids are the
// loaded scene's). False with a reason when the object or component does not come from it.
bool EditSceneText(std::string& text, const std::map<std::string, eng::EntityRef>& ids,
                   const eng::Entity& entity, const eng::Component& component, const std::string& field,
                   const eng::Json& value, std::string& reason);

// The same on a file, written whole or not at all.
bool EditSceneFile(const std::filesystem::path& file, const std::map<std::string, eng::EntityRef>& ids,
                   const eng::Entity& entity, const eng::Component& component, const std::string& field,
                   const eng::Json& value, std::string& reason);

}  // namespace app
