#include "app/commands/types_command.h"

#include <memory>
#include <ostream>

#include "app/editor/json_spans.h"
#include "app/host/host.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/scene/project_settings.h"

namespace app {
namespace {

using OJson = nlohmann::ordered_json;

std::string Shape(const eng::FieldInfo& f, bool element);

std::string StructShape(const eng::TypeInfo& t) {
    std::vector<const eng::FieldInfo*> fields;
    t.AllFields(fields);
    std::string text = "{";
    for (const eng::FieldInfo* f : fields) {
        if (text.size() > 1) text += ", ";
        text += f->name + ": " + Shape(*f, false);
    }
    return text + "}";
}

// The value's kind, with a list's element and a struct's fields spelled out.
std::string Shape(const eng::FieldInfo& f, bool element) {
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
        if (fresh && !f->property) {
            const eng::Json value = f->write(static_cast<const void*>(fresh.get()));
            std::string text = HandWritten(value);
            if (text.size() > 80) text = text.substr(0, 77) + "...";
            out << " = " << text;
        }
        if (!f->description.empty()) out << "  -- " << f->description;
        out << "\n";
    }
    for (const eng::TypeInfo* x = &t; x; x = x->base)
        for (const eng::MethodInfo& m : x->methods) {
            out << "  operation " << m.name << "(";
            for (size_t i = 0; i < m.argTypes.size(); ++i) {
                out << (i ? ", " : "") << m.argTypes[i];
                if (i < m.argRanges.size() && m.argRanges[i]) out << " (" << m.argRanges[i]->Text() << ")";
            }
            out << ")";
            if (!m.description.empty()) out << "  -- " << m.description;
            out << "\n";
        }
}

// ------------------------------------------------------------------ the schema

OJson Numbers(size_t n) {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}};
}

OJson Names(const std::vector<std::string>& names) {
    OJson list = OJson::array();
    for (const std::string& n : names)
        if (!n.empty()) list.push_back(n);
    OJson s = {{"type", "string"}};
    if (!list.empty()) s["enum"] = list;
    return s;
}

OJson ValueSchema(const eng::FieldInfo& f, const std::string& kind, const std::vector<std::string>& layers,
                  bool element);

OJson StructSchema(const eng::TypeInfo& t, const std::vector<std::string>& layers) {
    OJson props = OJson::object();
    std::vector<const eng::FieldInfo*> fields;
    t.AllFields(fields);
    for (const eng::FieldInfo* f : fields) props[f->name] = ValueSchema(*f, f->typeName, layers, false);
    return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

OJson ValueSchema(const eng::FieldInfo& f, const std::string& kind, const std::vector<std::string>& layers,
                  bool element) {
    OJson s;
    if (!f.elementTypeName.empty() && !element) {
        s = {{"type", "array"}, {"items", ValueSchema(f, f.elementTypeName, layers, true)}};
    } else if (f.structType) {
        s = StructSchema(*f.structType, layers);
    } else if (!f.choices.empty()) {
        OJson names = OJson::array();
        for (const std::string& c : f.choices) names.push_back(c);
        s = {{"oneOf", {{{"type", "string"}, {"enum", names}}, {{"type", "integer"}}}}};
    } else if (kind == "a boolean") {
        s = {{"type", "boolean"}};
    } else if (kind == "an integer") {
        s = {{"type", "integer"}};
    } else if (kind == "a number") {
        s = {{"type", "number"}};
    } else if (kind == "a string") {
        s = {{"type", "string"}};
    } else if (kind.rfind("a 2-vector", 0) == 0) {
        s = Numbers(2);
    } else if (kind.rfind("a vector", 0) == 0 || kind.rfind("Euler angles", 0) == 0) {
        s = Numbers(3);
    } else if (kind.rfind("a 4-vector", 0) == 0 || kind.rfind("a colour", 0) == 0) {
        s = Numbers(4);
    } else if (kind.rfind("a layer mask", 0) == 0) {
        s = {{"type", "array"}, {"items", Names(layers)}};
    } else if (kind.rfind("an object reference", 0) == 0 || kind.rfind("a component reference", 0) == 0) {
        // A template serves as well: {"template": "Name"}.
        s = {{"oneOf",
              {{{"$ref", "#/$defs/reference"}},
               {{"type", "object"},
                {"properties", {{"template", {{"type", "string"}}}}},
                {"required", {"template"}},
                {"additionalProperties", false}},
               {{"type", "null"}}}}};
    } else if (kind.rfind("a curve", 0) == 0) {
        s = {{"type", "object"},
             {"properties",
              {{"keys",
                {{"type", "array"}, {"items", {{"type", "array"}, {"items", {{"type", "number"}}}}}}}}},
             {"required", {"keys"}}};
    } else if (kind.rfind("a list of calls", 0) == 0) {
        s = {{"$ref", "#/$defs/event"}};
    }
    const std::string& text = f.description.empty() || element ? kind : f.description;
    s["description"] = text;
    return s;
}

OJson ComponentSchema(const eng::TypeInfo& t, const std::vector<std::string>& layers) {
    OJson props = OJson::object();
    props["type"] = {{"const", t.name}};
    std::vector<const eng::FieldInfo*> fields;
    t.AllFields(fields);
    for (const eng::FieldInfo* f : fields)
        if (f->read && !f->readOnly) props[f->name] = ValueSchema(*f, f->typeName, layers, false);
    return {
        {"type", "object"}, {"properties", props}, {"required", {"type"}}, {"additionalProperties", false}};
}

}  // namespace

OJson SceneSchema(const std::vector<std::string>& tags, const std::vector<std::string>& layers) {
    RegisterAllTypes();
    OJson components = OJson::array();
    OJson typeNames = OJson::array();
    for (const eng::TypeInfo* t : eng::Types().All()) {
        if (!t->create) continue;
        components.push_back(ComponentSchema(*t, layers));
        typeNames.push_back(t->name);
    }
    OJson defs = OJson::object();
    defs["reference"] = {
        {"type", "object"},
        {"properties", {{"ref", {{"type", "string"}, {"description", "an id, or id/Child/Path"}}}}},
        {"required", {"ref"}},
        {"additionalProperties", false}};
    defs["event"] = {
        {"type", "array"},
        {"items",
         {{"type", "object"},
          {"properties",
           {{"target", {{"$ref", "#/$defs/reference"}}},
            {"call", {{"type", "string"}, {"pattern", "^[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*$"}}},
            {"args", {{"type", "array"}}}}},
          {"required", {"target", "call"}},
          {"additionalProperties", false}}}};
    defs["component"] = {{"type", "object"},
                         {"properties", {{"type", {{"enum", typeNames}}}}},
                         {"required", {"type"}},
                         {"oneOf", components}};
    defs["object"] = {
        {"type", "object"},
        {"properties",
         {{"id", {{"type", "string"}, {"description", "unique in the file; what references point at"}}},
          {"name", {{"type", "string"}}},
          {"tag", Names(tags)},
          {"layer", Names(layers)},
          {"active", {{"type", "boolean"}, {"default", true}}},
          {"position", Numbers(3)},
          {"rotation", Numbers(3)},
          {"scale", Numbers(3)},
          {"template", {{"type", "string"}, {"description", "start from a copy of this template"}}},
          {"override",
           {{"type", "object"},
            {"description", "\"Child/Path/Type.field\": value, inside the template's copy"},
            {"propertyNames", {{"pattern", "^([^/]+/)*[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*$"}}}}},
          {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
          {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}},
        {"additionalProperties", false}};
    OJson schema;
    schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
    schema["title"] = "squadrun scene";
    schema["type"] = "object";
    schema["properties"] = {
        {"include", {{"type", "array"}, {"items", {{"type", "string"}}}}},
        {"templates", {{"type", "object"}, {"additionalProperties", {{"$ref", "#/$defs/object"}}}}},
        {"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}};
    schema["additionalProperties"] = false;
    schema["$defs"] = defs;
    return schema;
}

int WriteSceneSchema(const std::filesystem::path& content, std::ostream& out, std::ostream& err) {
    eng::ProjectSettings settings;
    std::string error;
    if (!eng::LoadProjectSettings(content, settings, error)) {
        err << "error: " << error << "\n";
        return 2;
    }
    out << SceneSchema(settings.tags, settings.layers).dump(2) << "\n";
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
            status = 2;
            continue;
        }
        Print(*t, out);
    }
    return status;
}

}  // namespace app
