/*
 * Prints the registered component types as text, or writes a content schema as JSON. ListTypes
 * registers the types and prints each through Print, which uses Shape and StructShape to spell out
 * field types. WriteSceneSchema loads the project settings, has NamesOf collect the names the
 * content defines, and passes them to the schema builders. Both return 0 on success and 2 on an
 * error.
 */
#include "app/commands/types_command.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>
#include <set>

#include "app/commands/scene_schema.h"
#include "app/editor/json_spans.h"
#include "app/host/host.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/scene/project_settings.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using OJson = nlohmann::ordered_json;

// Declared ahead because Shape and StructShape call each other for nested structs.
std::string Shape(const eng::FieldInfo& f, bool element);

std::string StructShape(const eng::TypeInfo& t) {
    std::vector<const eng::FieldInfo*> fields;
    t.AllFields(fields);
    std::string text = "{";
    for (const eng::FieldInfo* f : fields) {
        // The text starts as "{", so a size above 1 means a field is already there. Two number
        // fields x and y give "{x: a number, y: a number}".
        if (text.size() > 1) text += ", ";
        text += f->name + ": " + Shape(*f, false);
    }
    return text + "}";
}

// The value's kind, with a list's element and a struct's fields spelled out.
std::string Shape(const eng::FieldInfo& f, bool element) {
    // The element's type is chosen here: a list with a structType spells out the struct's fields,
    // other lists use the element's type name.
    if (!f.elementTypeName.empty() && !element) {
        std::string of = f.structType ? "objects " + StructShape(*f.structType) : f.elementTypeName;
        return "a list of " + of;
    }
    if (f.structType) return "an object " + StructShape(*f.structType);
    return element ? f.elementTypeName : f.typeName;
}

void Print(const eng::TypeInfo& t, std::ostream& out) {
    out << t.name;
    if (t.base) out << " : " << t.base->name;
    if (!t.create) out << " (abstract)";
    out << "\n";
    // A fresh instance gives the defaults the class sets.
    std::unique_ptr<eng::Component> fresh = t.create ? t.create() : nullptr;
    std::vector<const eng::FieldInfo*> fields;
    t.AllFields(fields);
    for (const eng::FieldInfo* f : fields) {
        out << "  " << (f->property ? (f->readOnly ? "property (read-only) " : "property ") : "field ")
            << f->name << ": " << Shape(*f, false);
        if (f->range) out << " (" << f->range->Text() << ")";
        // Abstract types have no instance to read, and properties are printed without a value.
        if (fresh && !f->property) {
            const eng::Json value = f->write(static_cast<const void*>(fresh.get()));
            std::string text = HandWritten(value);
            // Cut to 77 characters plus the dots, so a value takes at most 80.
            if (text.size() > 80) text = text.substr(0, 77) + "...";
            out << " = " << text;
        }
        if (!f->description.empty()) out << "  -- " << f->description;
        out << "\n";
    }
    // Starts at the type itself and follows the base links, so its own operations come before
    // inherited ones.
    for (const eng::TypeInfo* x = &t; x; x = x->base)
        for (const eng::MethodInfo& m : x->methods) {
            out << "  operation " << m.name << "(";
            for (size_t i = 0; i < m.argTypes.size(); ++i) {
                out << (i ? ", " : "") << m.argTypes[i];
                // argRanges may be shorter than argTypes, so the index is checked before the range
                // is.
                if (i < m.argRanges.size() && m.argRanges[i]) out << " (" << m.argRanges[i]->Text() << ")";
            }
            out << ")";
            if (!m.description.empty()) out << "  -- " << m.description;
            out << "\n";
        }
}

}  // namespace

SchemaNames NamesOf(const eng::ProjectSettings& settings) {
    SchemaNames names;
    names.tags = settings.tags;
    names.layers = settings.layers;
    for (const auto& [name, path] : settings.scenes) names.scenes.push_back(name);
    // Every template the content defines, and the files that hold only templates.
    std::set<std::string> templates;
    std::error_code ec;
    // The error_code forms keep the walk from throwing: a folder that cannot be opened gives no
    // templates, and an error on the way ends the walk with what was found so far.
    for (auto it = fs::recursive_directory_iterator(settings.contentDir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->path().extension() != ".json" || it->path().filename() == "project.json") continue;
        std::ifstream in(it->path(), std::ios::binary);
        // With exceptions turned off, malformed JSON gives a discarded value, which is not an
        // object, so the next test skips the file.
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_object() || !j.contains("templates") || !j["templates"].is_object()) continue;
        // The set removes names that several files define and keeps them sorted.
        for (const auto& [name, value] : j["templates"].items()) templates.insert(name);
        // A file that also has "objects" is a scene: its templates count above, but it is not
        // offered as an include.
        if (!j.contains("objects"))
            names.templateFiles.push_back(
                it->path().lexically_relative(settings.contentDir).generic_string());
    }
    // Directory order is unspecified; sorting keeps the schema the same from run to run.
    std::sort(names.templateFiles.begin(), names.templateFiles.end());
    names.templates.assign(templates.begin(), templates.end());
    return names;
}

int WriteSceneSchema(const std::filesystem::path& content, bool project, std::ostream& out,
                     std::ostream& err) {
    eng::ProjectSettings settings;
    std::string error;
    // When the settings cannot be loaded, nothing is written to out, only the message to err.
    if (!eng::LoadProjectSettings(content, settings, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    const SchemaNames names = NamesOf(settings);
    out << (project ? ProjectSchema(names) : SceneSchema(names)).dump(2) << "\n";
    return 0;
}

int ListTypes(const std::vector<std::string>& names, std::ostream& out, std::ostream& err) {
    RegisterAllTypes();
    if (names.empty()) {
        for (const eng::TypeInfo* t : eng::Types().All()) Print(*t, out);
        return 0;
    }
    int status = 0;
    for (const std::string& n : names) {
        const eng::TypeInfo* t = eng::Types().Find(n);
        if (!t) {
            err << "error: unknown component type '" << n << "'\n";
            // An unknown name sets the exit code but does not stop the loop, so the remaining
            // names are still printed.
            status = 2;
            continue;
        }
        Print(*t, out);
    }
    return status;
}

}  // namespace app
