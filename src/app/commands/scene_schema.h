#pragma once
// JSON schemas of the content files for editors' completion and checking: scene (and template)
// files, and the project settings. Component entries are told apart by their "type", so an
// editor points at the bad field rather than at the whole component; override values are typed
// by the component field their key names; names the project defines (templates, template
// files, tags, layers) are enumerations; ranges and defaults come from the reflection records.
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace app {

// What the schema names from the project: empty lists leave those values free.
struct SchemaNames {
    std::vector<std::string> tags, layers;
    std::vector<std::string> templates;      // every template name the content defines
    std::vector<std::string> templateFiles;  // files holding only templates, relative to content/
    std::vector<std::string> scenes;         // the build list's names
};

nlohmann::ordered_json SceneSchema(const SchemaNames& names);
nlohmann::ordered_json ProjectSchema(const SchemaNames& names);

}  // namespace app
