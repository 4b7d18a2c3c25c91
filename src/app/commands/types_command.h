#pragma once
// `squadrun types [NAME...]`: the component types scene files may name, with their fields
// (type, default, description, the shape of list elements), properties and callable operations
// (argument types), read from the reflection records. `--json-schema` writes a JSON schema of the
// scene format instead, for editors' completion and checking.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

// Unknown names are each reported; the status is then 2.
int ListTypes(const std::vector<std::string>& names, std::ostream& out, std::ostream& err);

// The JSON schema of scene files; tags and layers come from the project's settings when given.
nlohmann::ordered_json SceneSchema(const std::vector<std::string>& tags,
                                   const std::vector<std::string>& layers);

// `types --json-schema`: the schema for the project in content (status 2 on bad settings).
int WriteSceneSchema(const std::filesystem::path& content, std::ostream& out, std::ostream& err);

}  // namespace app
