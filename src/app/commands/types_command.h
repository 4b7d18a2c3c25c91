#pragma once
// `squadrun types [NAME...]`: the component types scene files may name, with their fields
// (type, default, description, the shape of list elements), properties and callable operations
// (argument types), read from the reflection records. `--json-schema` writes a JSON schema of the
// scene format instead, for editors' completion and checking.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/commands/scene_schema.h"

namespace eng {
struct ProjectSettings;
}

namespace app {

// Unknown names are each reported; the status is then 2.
int ListTypes(const std::vector<std::string>& names, std::ostream& out, std::ostream& err);

// What the schemas name from the project in its settings' content folder.
SchemaNames NamesOf(const eng::ProjectSettings& settings);

// `types --json-schema [--project]`: the schema of scene files, or of project.json, for the
// project in content (status 2 on bad settings).
int WriteSceneSchema(const std::filesystem::path& content, bool project, std::ostream& out,
                     std::ostream& err);

}  // namespace app
