#include "platform/scene/scene_loader.h"

#include <fstream>
#include <set>
#include <sstream>

#include "platform/base/log.h"
#include "platform/base/mathx.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// A fault at a place in a file; thrown inside the builder only and caught at its edge.
struct BuildFault {
    std::string message;
};

// JSON-pointer step: '~' and '/' inside a key are escaped so the path stays unambiguous.
std::string Pointer(const std::string& base, const std::string& key) {
    std::string out = base + "/";
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}
std::string Pointer(const std::string& base, size_t index) {
    return base + "/" + std::to_string(index);
}

// One source of JSON: a scene file or an included template file.
struct Source {
    std::string display;  // path relative to the content folder, as written in messages
    Json root;
};

struct TemplateDef {
    const Source* source = nullptr;
    std::string path;  // JSON pointer of the definition
    const Json* json = nullptr;
    Entity* root = nullptr;
    bool inProgress = false;
};

// Ids of one tree being built: a template definition, or the scene's objects.
struct Scope {
    const Source* source = nullptr;
    std::map<std::string, Entity*> ids;
};

class Builder {
  public:
    Builder(World& world, const ProjectSettings& settings) : world_(world), settings_(settings) {}

    // Parses a file and, recursively, its includes (each once).
    const Source& Parse(const std::string& text, const std::string& display) {
        Json root;
        try {
            root = Json::parse(text);
        } catch (const Json::parse_error& e) {
            throw BuildFault{JsonSyntaxError(display, text, e.byte == 0 ? 0 : e.byte - 1, e.what())};
        } catch (const Json::exception& e) {  // e.g. a number too large for any type
            throw BuildFault{display + ": " + JsonReason(e.what())};
        }
        sources_.push_back(std::make_unique<Source>(Source{display, std::move(root)}));
        const Source& src = *sources_.back();
        if (!src.root.is_object()) Fail(src, "", "expected an object, got " + JsonKind(src.root));
        for (auto it = src.root.begin(); it != src.root.end(); ++it)
            if (it.key() != "include" && it.key() != "templates" && it.key() != "objects")
                Fail(src, "/" + it.key(), "unknown entry '" + it.key() + "' (include, templates, objects)");
        if (src.root.contains("include")) {
            const Json& inc = src.root["include"];
            if (!inc.is_array())
                Fail(src, "/include", "expected a list of template files, got " + JsonKind(inc));
            for (size_t i = 0; i < inc.size(); ++i) {
                std::string at = Pointer("/include", i);
                if (!inc[i].is_string()) Fail(src, at, "expected a file path, got " + JsonKind(inc[i]));
                fs::path file;
                std::string reason;
                if (!ResolveContentPath(settings_.contentDir, inc[i].get<std::string>(), file, reason))
                    Fail(src, at, reason);
                std::string incDisplay = file.lexically_relative(settings_.contentDir).generic_string();
                if (included_.count(incDisplay)) continue;  // each file once; a cycle just ends here
                included_.insert(incDisplay);
                std::string incText;
                if (!ReadFile(file, incText))
                    Fail(src, at, "cannot read template file '" + inc[i].get<std::string>() + "'");
                const Source& child = Parse(incText, incDisplay);
                if (child.root.contains("objects"))
                    Fail(child, "/objects", "a template file holds only templates");
            }
        }
        if (src.root.contains("templates")) {
            const Json& t = src.root["templates"];
            if (!t.is_object())
                Fail(src, "/templates", "expected an object of named templates, got " + JsonKind(t));
            for (auto it = t.begin(); it != t.end(); ++it) {
                std::string at = Pointer("/templates", it.key());
                if (templates_.count(it.key())) {
                    const TemplateDef& other = templates_[it.key()];
                    Fail(src, at,
                         "duplicate template '" + it.key() + "' (also in " + other.source->display + ")");
                }
                if (!it.value().is_object()) Fail(src, at, "expected an object, got " + JsonKind(it.value()));
                templates_[it.key()] = TemplateDef{&src, at, &it.value()};
            }
        }
        return src;
    }

    // Builds every template (so that unused ones are validated too), then the scene objects.
    std::vector<Entity*> Build(const Source& scene, std::map<std::string, EntityRef>& ids) {
        for (auto& [name, def] : templates_) BuildTemplate(name, *def.source, def.path);
        std::vector<Entity*> roots;
        if (!scene.root.contains("objects")) return roots;
        const Json& objects = scene.root["objects"];
        if (!objects.is_array())
            Fail(scene, "/objects", "expected a list of objects, got " + JsonKind(objects));
        Scope scope{&scene, {}};
        std::vector<Pending> pending;
        for (size_t i = 0; i < objects.size(); ++i)
            roots.push_back(&CreateTree(objects[i], Pointer("/objects", i), nullptr, scope, pending));
        Fill(scope, pending);
        for (auto& [id, e] : scope.ids) ids[id] = e;
        return roots;
    }

    static bool ReadFile(const fs::path& file, std::string& text) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) return false;
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        std::stringstream buf;
        buf << in.rdbuf();
        text = buf.str();
        return true;
    }

  private:
    // Work left for the second pass: components, fields and overrides of one created object.
    struct Pending {
        Entity* entity;
        const Json* json;
        std::string path;
    };

    [[noreturn]] static void Fail(const Source& src, const std::string& path, const std::string& reason) {
        throw BuildFault{src.display + ": " + (path.empty() ? "/" : path) + ": " + reason};
    }

    class Context : public ReadContext {
      public:
        Context(Builder& b, Scope& s) : b_(b), s_(s) {}
        Entity* ResolveRef(std::string_view ref, std::string& reason) override {
            size_t slash = ref.find('/');
            std::string id(ref.substr(0, slash));
            auto it = s_.ids.find(id);
            if (it == s_.ids.end()) {
                reason = "no object with id '" + id + "'";
                return nullptr;
            }
            if (slash == std::string_view::npos) return it->second;
            Entity* e = it->second->FindChild(ref.substr(slash + 1));
            if (!e) reason = "object '" + id + "' has no child '" + std::string(ref.substr(slash + 1)) + "'";
            return e;
        }
        Entity* ResolveTemplate(std::string_view name, std::string& reason) override {
            auto it = b_.templates_.find(std::string(name));
            if (it == b_.templates_.end()) {
                reason = "unknown template '" + std::string(name) + "'";
                return nullptr;
            }
            // A template still being built is already a valid target: only its root is stored.
            if (!it->second.root) b_.BuildTemplate(it->first, *it->second.source, it->second.path);
            return it->second.root;
        }
        int LayerIndex(std::string_view name) override { return b_.world_.LayerIndex(name); }

      private:
        Builder& b_;
        Scope& s_;
    };

    Entity& BuildTemplate(const std::string& name, const Source& src, const std::string& path) {
        TemplateDef& def = templates_[name];
        if (def.root && !def.inProgress) return *def.root;
        if (def.inProgress) Fail(src, path, "template '" + name + "' contains itself");
        def.inProgress = true;
        Scope scope{&src, {}};
        std::vector<Pending> pending;
        Entity& root = CreateTree(*def.json, path, nullptr, scope, pending, /*asTemplate=*/true);
        def.root = &root;
        Fill(scope, pending);
        def.inProgress = false;
        return root;
    }

    // Pass one: objects, their names, poses and children, so that references can point anywhere.
    Entity& CreateTree(const Json& j, const std::string& path, Entity* parent, Scope& scope,
                       std::vector<Pending>& pending, bool asTemplate = false) {
        const Source& src = *scope.source;
        if (!j.is_object()) Fail(src, path, "expected an object, got " + JsonKind(j));
        static const std::set<std::string> keys = {"id",         "name",     "tag",      "layer",
                                                   "active",     "position", "rotation", "scale",
                                                   "components", "children", "template", "override"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key())) Fail(src, Pointer(path, it.key()), "unknown entry '" + it.key() + "'");

        Entity* e = nullptr;
        if (j.contains("template")) {
            const Json& t = j["template"];
            if (!t.is_string())
                Fail(src, Pointer(path, "template"), "expected a template name, got " + JsonKind(t));
            auto it = templates_.find(t.get<std::string>());
            if (it == templates_.end())
                Fail(src, Pointer(path, "template"), "unknown template '" + t.get<std::string>() + "'");
            TemplateDef& def = it->second;
            if (def.inProgress)
                Fail(src, Pointer(path, "template"), "template '" + it->first + "' contains itself");
            Entity& from = BuildTemplate(it->first, *def.source, def.path);
            e = &world_.BuildCopy(from, parent, asTemplate);
        } else if (asTemplate && !parent) {
            e = &world_.CreateTemplate("");
        } else {
            e = &world_.BuildEntity("", parent);
        }
        if (!j.contains("template") && !j.contains("name") && path.rfind("/templates/", 0) == 0 && !parent)
            e->SetName(path.substr(std::string("/templates/").size()));

        ReadObjectHeader(*e, j, path, src);
        if (j.contains("id")) {
            const Json& id = j["id"];
            if (!id.is_string() || id.get<std::string>().empty())
                Fail(src, Pointer(path, "id"), "expected a non-empty id string");
            if (id.get<std::string>().find('/') != std::string::npos)
                Fail(src, Pointer(path, "id"), "an id may not contain '/'");
            if (!scope.ids.emplace(id.get<std::string>(), e).second)
                Fail(src, Pointer(path, "id"), "duplicate id '" + id.get<std::string>() + "'");
        }
        if (j.contains("children")) {
            const Json& c = j["children"];
            if (!c.is_array())
                Fail(src, Pointer(path, "children"), "expected a list of objects, got " + JsonKind(c));
            for (size_t i = 0; i < c.size(); ++i)
                CreateTree(c[i], Pointer(Pointer(path, "children"), i), e, scope, pending, asTemplate);
        }
        pending.push_back({e, &j, path});
        return *e;
    }

    void ReadObjectHeader(Entity& e, const Json& j, const std::string& path, const Source& src) {
        if (j.contains("name")) {
            if (!j["name"].is_string())
                Fail(src, Pointer(path, "name"), "expected a string, got " + JsonKind(j["name"]));
            e.SetName(j["name"].get<std::string>());
        }
        if (j.contains("tag")) {
            const Json& t = j["tag"];
            if (!t.is_string()) Fail(src, Pointer(path, "tag"), "expected a tag name, got " + JsonKind(t));
            bool known = false;
            for (const auto& tag : world_.tagNames) known |= tag == t.get<std::string>();
            if (!known) Fail(src, Pointer(path, "tag"), "unknown tag '" + t.get<std::string>() + "'");
            e.SetTag(t.get<std::string>());
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            int layer = -1;
            if (l.is_string()) layer = world_.LayerIndex(l.get<std::string>());
            if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() < 32)
                layer = int(l.get<long long>());
            if (layer < 0) Fail(src, Pointer(path, "layer"), "unknown layer " + l.dump());
            e.SetLayer(layer);
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean())
                Fail(src, Pointer(path, "active"), "expected a boolean, got " + JsonKind(j["active"]));
            e.SetActive(j["active"].get<bool>());
        }
        NullReadContext none;
        if (j.contains("position")) {
            Vec3 p;
            if (ReadStatus s = FieldTraits<Vec3>::Read(p, j["position"], none))
                Fail(src, Pointer(path, "position") + s->path, s->reason);
            e.transform().SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            Quat q;
            if (ReadStatus s = FieldTraits<Quat>::Read(q, j["rotation"], none))
                Fail(src, Pointer(path, "rotation") + s->path, s->reason);
            e.transform().SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            Vec3 sc;
            if (ReadStatus s = FieldTraits<Vec3>::Read(sc, j["scale"], none))
                Fail(src, Pointer(path, "scale") + s->path, s->reason);
            e.transform().SetLocalScale(sc);
        }
    }

    // Pass two: every object's components, then their fields (so that a reference may name a
    // component declared further down), then overrides.
    void Fill(Scope& scope, std::vector<Pending>& pending) {
        Context ctx(*this, scope);
        const Source& src = *scope.source;
        std::vector<std::pair<Component*, const Json*>> filled;
        std::vector<std::string> paths;
        for (const Pending& p : pending) {
            const Json& j = *p.json;
            if (!j.contains("components")) continue;
            const Json& comps = j["components"];
            std::string at = Pointer(p.path, "components");
            if (!comps.is_array()) Fail(src, at, "expected a list of components, got " + JsonKind(comps));
            for (size_t i = 0; i < comps.size(); ++i) {
                filled.emplace_back(&AddComponent(*p.entity, comps[i], Pointer(at, i), src), &comps[i]);
                paths.push_back(Pointer(at, i));
            }
        }
        for (size_t k = 0; k < filled.size(); ++k)
            for (auto it = filled[k].second->begin(); it != filled[k].second->end(); ++it)
                if (it.key() != "type")
                    SetOne(*filled[k].first, it.key(), it.value(), Pointer(paths[k], it.key()), src, ctx);
        for (const Pending& p : pending)
            if (p.json->contains("override"))
                ApplyOverrides(*p.entity, (*p.json)["override"], Pointer(p.path, "override"), src, ctx);
    }

    Component& AddComponent(Entity& e, const Json& c, const std::string& path, const Source& src) {
        if (!c.is_object()) Fail(src, path, "expected a component object, got " + JsonKind(c));
        if (!c.contains("type") || !c["type"].is_string())
            Fail(src, Pointer(path, "type"), "a component needs a \"type\" name");
        std::string typeName = c["type"].get<std::string>();
        const TypeInfo* type = Types().Find(typeName);
        if (!type) Fail(src, Pointer(path, "type"), "unknown component type '" + typeName + "'");
        if (!type->create) Fail(src, Pointer(path, "type"), "component type '" + typeName + "' is abstract");
        return e.Add(*type);
    }

    void SetOne(Component& comp, const std::string& field, const Json& value, const std::string& path,
                const Source& src, ReadContext& ctx) {
        if (field == "enabled") {
            if (!value.is_boolean()) Fail(src, path, "expected a boolean, got " + JsonKind(value));
            comp.SetEnabled(value.get<bool>());
            return;
        }
        if (ReadStatus s = SetField(comp, field, value, ctx)) Fail(src, path + s->path, s->reason);
    }

    void ApplyOverrides(Entity& root, const Json& o, const std::string& path, const Source& src,
                        ReadContext& ctx) {
        if (!o.is_object())
            Fail(src, path, "expected an object of \"Child/Path/Type.field\": value, got " + JsonKind(o));
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string& key = it.key();
            std::string at = Pointer(path, key);
            size_t slash = key.rfind('/');
            std::string childPath = slash == std::string::npos ? "" : key.substr(0, slash);
            std::string typeField = slash == std::string::npos ? key : key.substr(slash + 1);
            size_t dot = typeField.find('.');
            if (dot == std::string::npos)
                Fail(src, at, "expected \"Child/Path/Type.field\", got \"" + key + "\"");
            Entity* target = childPath.empty() ? &root : root.FindChild(childPath);
            if (!target) Fail(src, at, "no child '" + childPath + "' in '" + root.name() + "'");
            std::string typeName = typeField.substr(0, dot);
            const TypeInfo* type = Types().Find(typeName);
            if (!type) Fail(src, at, "unknown component type '" + typeName + "'");
            Component* comp = target->Get(*type);
            if (!comp) Fail(src, at, "object '" + target->name() + "' has no " + typeName + " component");
            SetOne(*comp, typeField.substr(dot + 1), it.value(), at, src, ctx);
        }
    }

    World& world_;
    const ProjectSettings& settings_;
    std::vector<std::unique_ptr<Source>> sources_;
    std::set<std::string> included_;
    std::map<std::string, TemplateDef> templates_;
};

}  // namespace

SceneLoader::SceneLoader(ProjectSettings settings) : settings_(std::move(settings)) {}

bool SceneLoader::Load(World& world, const std::string& text, const std::string& displayName,
                       const std::string& sceneName, std::string& error, bool validateOnly) {
    // Validate in a scratch world first: nothing runs there, and a fault leaves the live scene alone.
    {
        World scratch;
        settings_.ApplyTo(scratch);
        std::map<std::string, EntityRef> ids;
        try {
            Builder b(scratch, settings_);
            const Source& src = b.Parse(text, displayName);
            b.Build(src, ids);
        } catch (const BuildFault& f) {
            error = f.message;
            return false;
        }
    }
    if (validateOnly) return true;
    world.Clear();
    settings_.ApplyTo(world);
    ids_.clear();
    std::vector<Entity*> roots;
    try {
        Builder b(world, settings_);
        const Source& src = b.Parse(text, displayName);
        roots = b.Build(src, ids_);
    } catch (const BuildFault& f) {  // the scratch build passed, so this cannot happen short of a full disk
        error = f.message;
        world.Clear();
        return false;
    }
    world.SetSceneName(sceneName);
    world.StartSceneObjects(roots);
    return true;
}

bool SceneLoader::LoadText(World& world, const std::string& text, const std::string& displayName,
                           const std::string& sceneName, std::string& error) {
    return Load(world, text, displayName, sceneName, error, false);
}

bool SceneLoader::LoadFile(World& world, const fs::path& file, const std::string& sceneName,
                           std::string& error) {
    std::string text;
    std::string display = file.lexically_relative(settings_.contentDir).generic_string();
    if (display.empty() || display.rfind("..", 0) == 0) display = file.generic_string();
    if (!Builder::ReadFile(file, text)) {
        error = display + ": cannot read the scene file";
        return false;
    }
    return Load(world, text, display, sceneName, error, false);
}

bool SceneLoader::LoadScene(World& world, const std::string& name, std::string& error) {
    fs::path file = settings_.ScenePath(name);
    if (file.empty()) {
        error = "unknown scene '" + name + "' (not in the build list of " +
                (settings_.contentDir / "project.json").string() + ")";
        return false;
    }
    return LoadFile(world, file, name, error);
}

bool SceneLoader::Check(const fs::path& file, std::string& error) {
    std::string text;
    std::string display = file.lexically_relative(settings_.contentDir).generic_string();
    if (!Builder::ReadFile(file, text)) {
        error = display + ": cannot read the scene file";
        return false;
    }
    World none;
    return Load(none, text, display, "", error, true);
}

void SceneLoader::Attach(World& world) {
    settings_.ApplyTo(world);
    world.SetSceneBuilder(
        [this](World& w, const std::string& name, std::string& error) { return LoadScene(w, name, error); });
}

}  // namespace eng
