/*
 * Builds the JSON schemas for scene files and project settings. For scenes, a Builder walks the
 * registered component types and turns each field's reflection record into a schema; Value and
 * Struct call each other for nested structs. Build uses the results twice, for component entries
 * and for template override keys, and joins the parts through `$defs`, which lets objects nest to
 * any depth. The project schema has a fixed layout that takes only layer and scene names from its
 * argument.
 */
#include "app/commands/scene_schema.h"

#include <cmath>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/host/host.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"

namespace app {
namespace {

using OJson = nlohmann::ordered_json;

// An array of exactly n items: Numbers(3) accepts [0, 1, 2] and refuses [0, 1]. The item schema
// applies to each entry, so a range put on it bounds every component of a vector.
OJson Numbers(size_t n, OJson item = {{"type", "number"}}) {
    return {{"type", "array"}, {"items", item}, {"minItems", n}, {"maxItems", n}};
}

// Empty names are skipped, so a gap in the layer list is not offered as a choice. When nothing is
// left the enum is omitted and any string passes; an empty enum would refuse every value.
OJson Names(const std::vector<std::string>& names) {
    OJson list = OJson::array();
    for (const std::string& n : names)
        if (!n.empty()) list.push_back(n);
    OJson s = {{"type", "string"}};
    if (!list.empty()) s["enum"] = list;
    return s;
}

// minimum / maximum (or their exclusive forms) of a number, as far as the range bounds it.
void Bound(OJson& number, const eng::ValueRange& r) {
    // An infinite limit writes no key, as JSON has no number for it. A range open at 0 with no
    // upper limit gives only "exclusiveMinimum": 0.
    if (std::isfinite(r.min)) number[r.minOpen ? "exclusiveMinimum" : "minimum"] = r.min;
    if (std::isfinite(r.max)) number[r.maxOpen ? "exclusiveMaximum" : "maximum"] = r.max;
}

// Keeps a reference to the names, so they must outlive the builder; SceneSchema builds and uses it
// within one expression.
class Builder {
  public:
    explicit Builder(const SchemaNames& names) : names_(names) {}

    // The schema of one field's value; element: of one item of a list field.
    OJson Value(const eng::FieldInfo& f, const std::string& kind, bool element) const {
        OJson s;
        // Prepared up front because the plain number and the vector branches below share it, range
        // included.
        OJson number = {{"type", kind == "an integer" ? "integer" : "number"}};
        if (f.range) Bound(number, *f.range);
        // Lists are tested first because a list of structs also has structType set. The recursive
        // call passes element as true, which skips this branch and describes the item itself.
        if (!f.elementTypeName.empty() && !element) {
            s = {{"type", "array"}, {"items", Value(f, f.elementTypeName, true)}};
        } else if (f.structType) {
            s = Struct(*f.structType);
        } else if (!f.choices.empty()) {
            // A field with choices takes either one of the names or an integer. This is tested
            // before the kinds, so the choices win over whatever the kind text says.
            OJson names = OJson::array();
            for (const std::string& c : f.choices) names.push_back(c);
            s = {{"oneOf", {{{"type", "string"}, {"enum", names}}, {{"type", "integer"}}}}};
        } else if (kind == "a boolean") {
            s = {{"type", "boolean"}};
        } else if (kind == "an integer" || kind == "a number") {
            s = number;
        } else if (kind == "a string") {
            // The comparisons from here on mostly test only how the kind begins (rfind at position
            // 0), so text may follow the prefix. The wording has to match the type names in the
            // reflection records.
            s = {{"type", "string"}};
        } else if (kind.rfind("a 2-vector", 0) == 0) {
            s = Numbers(2, number);
        } else if (kind.rfind("a vector", 0) == 0 || kind.rfind("Euler angles", 0) == 0) {
            s = Numbers(3, number);
        } else if (kind.rfind("a 4-vector", 0) == 0 || kind.rfind("a colour", 0) == 0) {
            s = Numbers(4, number);
        } else if (kind.rfind("a layer mask", 0) == 0) {
            s = {{"type", "array"}, {"items", Names(names_.layers)}};
        } else if (kind.rfind("an object reference", 0) == 0 || kind.rfind("a component reference", 0) == 0) {
            // A template serves as well: {"template": "Name"}.
            s = {
                {"oneOf",
                 {{{"$ref", "#/$defs/reference"}}, {{"$ref", "#/$defs/templateValue"}}, {{"type", "null"}}}}};
        } else if (kind.rfind("a curve", 0) == 0) {
            s = {{"type", "object"},
                 {"properties",
                  {{"keys",
                    {{"type", "array"}, {"items", {{"type", "array"}, {"items", {{"type", "number"}}}}}}}}},
                 {"required", {"keys"}}};
        } else if (kind.rfind("a list of calls", 0) == 0) {
            s = {{"$ref", "#/$defs/event"}};
        }
        // A kind that matched no branch leaves s null, and this assignment turns it into an object
        // holding only a description, which accepts any value. List items show their kind, since
        // the field's own description belongs to the list.
        s["description"] = f.description.empty() || element ? kind : f.description;
        return s;
    }

    // Unlike Fields, this lists every field without defaults and without skipping read-only ones.
    // Unknown keys are refused.
    OJson Struct(const eng::TypeInfo& t) const {
        OJson props = OJson::object();
        std::vector<const eng::FieldInfo*> fields;
        t.AllFields(fields);
        for (const eng::FieldInfo* f : fields) props[f->name] = Value(*f, f->typeName, false);
        return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
    }

    // Every field a scene may set on a component of type t, with the default a fresh one has.
    OJson Fields(const eng::TypeInfo& t) const {
        OJson props = OJson::object();
        props["enabled"] = {{"type", "boolean"}, {"default", true}};
        // Abstract types have no create function; their fields are still described, but without
        // defaults.
        std::unique_ptr<eng::Component> fresh = t.create ? t.create() : nullptr;
        std::vector<const eng::FieldInfo*> fields;
        t.AllFields(fields);
        for (const eng::FieldInfo* f : fields) {
            // A field that cannot be read from JSON, or is read-only, is left out, and so is
            // refused wherever additionalProperties is false.
            if (!f->read || f->readOnly) continue;
            OJson v = Value(*f, f->typeName, false);
            if (fresh && !f->property) {
                const eng::Json d = f->write(static_cast<const void*>(fresh.get()));
                // Defaults whose text reaches 200 characters are dropped to keep the schema small.
                // Going through text converts eng::Json to the ordered type.
                if (!d.is_null() && d.dump().size() < 200) v["default"] = OJson::parse(d.dump());
            }
            props[f->name] = v;
        }
        return props;
    }

    OJson Build() const {
        // Types().All() below lists what has been registered, so this must come first.
        RegisterAllTypes();
        OJson typeNames = OJson::array();
        OJson byType = OJson::array();
        // Override keys grouped by the schema of their value (without the words), so that a
        // validator tries a few dozen patterns rather than one per field.
        std::map<std::string, std::pair<OJson, std::string>> groups;
        for (const eng::TypeInfo* t : eng::Types().All()) {
            const OJson fields = Fields(*t);
            // An override may name a type or one of its bases ("Enemy_Base.maxHealth").
            for (const auto& [field, value] : fields.items()) {
                // Descriptions and defaults differ between fields that accept the same values, so
                // they are removed before comparing. If A.x and B.y both reduce to
                // {"type":"number"}, they share one group whose names become "A\.x|B\.y".
                OJson bare = value;
                bare.erase("description");
                bare.erase("default");
                auto& [schema, names] = groups[bare.dump()];
                schema = bare;
                names += (names.empty() ? "" : "|") + t->name + "\\." + field;
            }
            // Abstract types stop here: their fields can be named in override keys, but no
            // component entry can have such a type.
            if (!t->create) continue;
            typeNames.push_back(t->name);
            OJson props = fields;
            // "type" has to be among the properties, or additionalProperties false below would
            // refuse the very key that selected this branch.
            props["type"] = {{"const", t->name}};
            // Picked by its type, so a wrong field is reported as that field.
            byType.push_back(
                {{"if", {{"properties", {{"type", {{"const", t->name}}}}}, {"required", {"type"}}}},
                 {"then", {{"properties", props}, {"additionalProperties", false}}}});
        }
        OJson overrides = OJson::object();
        // The pattern allows any number of path steps before the type and field, and the anchors
        // make the whole key match. With A.x in the group, both "A.x" and "Child/Path/A.x" fit,
        // while "A.xy" does not.
        for (const auto& [key, group] : groups) overrides["^([^/]+/)*(" + group.second + ")$"] = group.first;
        OJson defs = OJson::object();
        defs["reference"] = {{"type", "object"},
                             {"properties",
                              {{"ref",
                                {{"type", "string"},
                                 {"pattern", "^[^/]+(/[^/]+)*$"},
                                 {"description", "an id, or id/Child/Path"}}}}},
                             {"required", {"ref"}},
                             {"additionalProperties", false}};
        defs["templateName"] = Names(names_.templates);
        defs["templateValue"] = {{"type", "object"},
                                 {"properties", {{"template", {{"$ref", "#/$defs/templateName"}}}}},
                                 {"required", {"template"}},
                                 {"additionalProperties", false}};
        defs["event"] = {
            {"type", "array"},
            {"items",
             {{"type", "object"},
              {"properties",
               {{"target", {{"$ref", "#/$defs/reference"}}},
                {"call",
                 {{"type", "string"}, {"pattern", "^[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*$"}}},
                {"args", {{"type", "array"}}}}},
              {"required", {"target", "call"}},
              {"additionalProperties", false}}}};
        // The enum refuses unknown types. For a known one, just the matching if/then in allOf
        // applies its field checks, as the others' conditions fail.
        defs["component"] = {{"type", "object"},
                             {"properties", {{"type", {{"enum", typeNames}}}}},
                             {"required", {"type"}},
                             {"allOf", byType}};
        // The same definition serves scene objects, templates and children, and "children" refers
        // back to it. None of its keys is required, so an object may be as small as {}.
        defs["object"] = {
            {"type", "object"},
            {"properties",
             {{"id",
               {{"type", "string"},
                {"pattern", "^[^/]+$"},
                {"description", "unique in the file; what references point at"}}},
              {"name", {{"type", "string"}}},
              {"tag", Names(names_.tags)},
              {"layer", Names(names_.layers)},
              {"active", {{"type", "boolean"}, {"default", true}}},
              {"position", Numbers(3)},
              {"rotation", Numbers(3)},
              {"scale", Numbers(3)},
              {"template",
               {{"$ref", "#/$defs/templateName"}, {"description", "start from a copy of this template"}}},
              {"override",
               {{"type", "object"},
                {"description", "\"Child/Path/Type.field\": value, inside the template's copy"},
                {"patternProperties", overrides},
                {"additionalProperties", false}}},
              {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
              {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}},
            {"additionalProperties", false}};
        OJson schema;
        schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
        schema["title"] = "squadrun scene";
        schema["type"] = "object";
        schema["properties"] = {
            {"include", {{"type", "array"}, {"items", Names(names_.templateFiles)}}},
            {"templates", {{"type", "object"}, {"additionalProperties", {{"$ref", "#/$defs/object"}}}}},
            {"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}};
        schema["additionalProperties"] = false;
        schema["$defs"] = defs;
        return schema;
    }

  private:
    const SchemaNames& names_;
};

}  // namespace

OJson SceneSchema(const SchemaNames& names) {
    return Builder(names).Build();
}

// Needs no type registration, since it uses nothing from the reflection records.
OJson ProjectSchema(const SchemaNames& names) {
    // Used for the noInteraction pairs, so a pair can only name layers already in the settings
    // when the schema was written; with no layers any string passes.
    OJson layerName = Names(names.layers);
    OJson schema;
    schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
    schema["title"] = "squadrun project settings";
    schema["type"] = "object";
    schema["properties"] = {
        {"scenes",
         {{"type", "object"},
          {"description", "the build list: scene name to its file, relative to content/"},
          {"additionalProperties", {{"type", "string"}, {"pattern", "\\.json$"}}}}},
        {"startScene", {{"description", "the scene `play` starts"}, {"type", "string"}}},
        {"layers",
         {{"type", "array"},
          {"items", {{"type", "string"}}},
          {"maxItems", 32},
          {"description", "layer names by index"}}},
        {"noInteraction",
         {{"type", "array"},
          {"items", {{"type", "array"}, {"items", layerName}, {"minItems", 2}, {"maxItems", 2}}},
          {"description", "pairs of layers whose colliders never meet"}}},
        {"tags", {{"type", "array"}, {"items", {{"type", "string"}}}}},
        {"screen", Numbers(2, {{"type", "number"}, {"minimum", 1}, {"maximum", 16384}})},
        {"frameTime",
         {{"type", "number"},
          {"exclusiveMinimum", 0},
          {"maximum", 1},
          {"default", 1.0 / 60},
          {"description", "seconds per fixed frame"}}}};
    // Set only when scenes exist, because an empty enum would refuse every startScene.
    if (!names.scenes.empty()) schema["properties"]["startScene"]["enum"] = names.scenes;
    schema["additionalProperties"] = false;
    return schema;
}

}  // namespace app
