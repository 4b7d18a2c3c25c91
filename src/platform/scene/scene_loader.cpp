/*
 * Turns JSON scene text and the template files it includes into entities in a World, or into a
 * report of what is wrong. A load runs the same Builder twice, first in a scratch world and then,
 * if no problem was found, in the caller's world after clearing it. Each run parses every source,
 * builds the templates, then builds the scene's objects in two passes: CreateTree makes the
 * objects, and Fill adds components and sets their values once the ids are known. Both runs share
 * one FileSnapshot. Problems are collected instead of stopping at the first, and Stop ends a run
 * early.
 */
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/base/file_read.h"
#include "platform/base/log.h"
#include "platform/base/mathx.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "platform/scene/json_text.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Ends a build early: too many errors, or a fault after which nothing sensible can follow.
struct Stop {};

// One step of a JSON pointer, linked to its parent, so that a deep tree costs the same per
// object as a flat one; the pointer's text is made only for messages.
struct Place {
    // Parents are linked by address, so a Place must not move or die while a child still points at
    // it; the builder keeps them in a deque for that reason.
    const Place* up = nullptr;
    // Borrowed text: either a string literal or a key inside a Source's parsed JSON, so it is
    // valid only as long as that source is.
    std::string_view key;  // empty for none
    size_t index = 0;
    bool indexed = false;
};

// JSON-pointer step: '~' and '/' inside a key are escaped so the path stays unambiguous.
std::string Escape(std::string_view key) {
    std::string out;
    for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
}

// Built in place, with one allocation for the text: every object's origin is one.
std::string PathOf(const Place* p) {
    // Kept between calls so the parent chain needs no new allocation each time. It is cleared
    // first because it still holds the pointers of the previous call.
    thread_local std::vector<const Place*> chain;
    chain.clear();
    size_t size = 0;
    for (; p; p = p->up) {
        chain.push_back(p);
        // Room for one step: the key, its slash and one spare, plus 21 for an index, which is a
        // slash and the 20 digits of the largest 64-bit number. Keys with many escaped characters
        // can need more; the string then simply grows.
        size += p->key.size() + 2 + (p->indexed ? 21 : 0);
    }
    std::string out;
    out.reserve(size);
    char digits[24];
    // The chain was gathered from leaf to root, so it is written backwards. A step with key
    // "children" and index 0 below one with key "objects" and index 3 gives
    // "/objects/3/children/0".
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!(*it)->key.empty()) {
            out += '/';
            for (char c : (*it)->key) {
                if (c == '~')
                    out += "~0";
                else if (c == '/')
                    out += "~1";
                else
                    out += c;
            }
        }
        if ((*it)->indexed) {
            out += '/';
            const int n = std::snprintf(digits, sizeof digits, "%zu", (*it)->index);
            out.append(digits, size_t(n));
        }
    }
    return out;
}

// One source of JSON: a scene file or an included template file.
struct Source {
    // Also the name under which an included file is remembered, so two spellings of one path count
    // as the same file.
    std::string display;  // path relative to the content folder, as written in messages
    std::string owned;    // the text of an included file (the scene's text belongs to the caller)
    // Views either the caller's text or the owned member of this same object. The caller's text
    // must stay alive as long as the builder, because messages look up line numbers in it.
    std::string_view text;
    // Position in parse order, which the report sorts by. The scene is parsed first and gets 0;
    // includes follow depth first.
    size_t order = 0;
    Json root;
};

// What is known about one named template: where it is written and, after its first use, the built
// root that copies are made from. The pointers lead into the builder's sources and places, which
// stay put for its whole life. Height, objects and components are filled in by Measure and are
// zero until then.
struct TemplateDef {
    const Source* source = nullptr;
    const Place* place = nullptr;
    const Json* json = nullptr;
    Entity* root = nullptr;
    bool inProgress = false;
    bool broken = false;  // could not be built; its uses report nothing more
    int height = 0;       // levels of its tree
    size_t objects = 0;
    size_t components = 0;
};

// Ids of one tree being built: a template definition, or the scene's objects.
struct Scope {
    // Ids are looked up per scope, so two templates may use the same id, and a template's ids
    // cannot be reached from the scene or from another template.
    const Source* source = nullptr;
    std::string templateName;  // empty for the scene's own objects
    std::map<std::string, Entity*> ids;
};

// One finished message. The source and line are kept beside the text only so that Report can sort.
struct Problem {
    const Source* source = nullptr;
    size_t line = 0;
    std::string text;
};

// Template CreateTree frames may pile up along a chain of templates; beyond this many the
// file is refused before the stack is at risk.
constexpr int kMaxBuildFrames = 1000;

// Holds the state of one build. Parse must come first, since it registers the templates that Build
// then works through; ok, Report and Origins are for afterwards. The steps in between pass around
// raw pointers to JSON values, places and template entries, so none of those containers may be
// changed in a way that moves their elements.
class Builder {
  public:
    // A scratch build (live false) validates only: property setters, which may reach beyond
    // the scene (a save file, say), are checked but not called. Both read files through `files`.
    Builder(World& world, const ProjectSettings& settings, const SceneBudget& budget, bool live,
            FileSnapshot& files)
        : world_(world), settings_(settings), budget_(budget), files_(files), live_(live) {}

    // Parses a file and, recursively, its includes (each once). Null when nothing of it is usable.
    const Source* Parse(std::string_view text, const std::string& display, std::string owned = {}) {
        // Each source is allocated on its own because parsing an include adds to this vector while
        // outer calls still hold a reference to their source. Moving a Source could also break its
        // text view, as a short string stores its characters inside itself.
        sources_.push_back(std::make_unique<Source>());
        Source& src = *sources_.back();
        src.display = display;
        src.owned = std::move(owned);
        src.text = src.owned.empty() ? text : std::string_view(src.owned);
        src.order = sources_.size() - 1;
        // Nesting is checked on the raw text, before the parser builds anything from it.
        if (size_t deep = FindTooDeep(src.text); deep != std::string_view::npos) {
            Raw(src, PlaceOfOffset(src.text, deep).line, NestingError(display, src.text));
            return nullptr;
        }
        try {
            src.root = Json::parse(src.text);
        } catch (const Json::parse_error& e) {
            // The parser counts bytes from 1 and uses 0 for an unknown position, so byte 1 becomes
            // offset 0. For text cut off at its end it reports one past the last byte, which
            // becomes an offset equal to the text's length.
            size_t byte = e.byte == 0 ? 0 : e.byte - 1;
            Raw(src, PlaceOfOffset(src.text, byte).line,
                JsonSyntaxError(display, std::string(src.text), byte, e.what()));
            return nullptr;
        } catch (const Json::exception& e) {  // e.g. a number too large for any type
            Raw(src, 0, display + ": " + JsonReason(e.what()));
            return nullptr;
        }
        if (!src.root.is_object()) {
            // The empty pointer stands for the whole document and is printed as "/".
            Note(src, "", "expected an object, got " + JsonKind(src.root));
            return nullptr;
        }
        for (auto it = src.root.begin(); it != src.root.end(); ++it)
            if (it.key() != "include" && it.key() != "templates" && it.key() != "objects")
                Note(src, "/" + Escape(it.key()),
                     "unknown entry '" + it.key() + "' (include, templates, objects)");
        // Includes are handled before this file's own templates. When both define the same name,
        // the included one is kept and the duplicate is reported in the including file.
        if (src.root.contains("include")) ParseIncludes(src);
        if (src.root.contains("templates")) {
            const Json& t = src.root["templates"];
            if (!t.is_object()) {
                Note(src, "/templates", "expected an object of named templates, got " + JsonKind(t));
                // The source is still returned, so the scene's objects are built as well and their
                // problems appear in the same report.
                return &src;
            }
            const Place* all = NewPlace(nullptr, "templates");
            for (auto it = t.begin(); it != t.end(); ++it) {
                const Place* at = NewPlace(all, it.key());
                if (auto other = templates_.find(it.key()); other != templates_.end()) {
                    Note(src, PathOf(at),
                         "duplicate template '" + it.key() + "' (also in " + other->second.source->display +
                             ")");
                    continue;
                }
                // Only recorded here, not built: a template may use another that is registered
                // later.
                TemplateDef def{&src, at, &it.value()};
                if (!it.value().is_object()) {
                    Note(src, PathOf(at), "expected an object, got " + JsonKind(it.value()));
                    // A broken template is registered all the same, so that its uses find it and
                    // stay quiet instead of adding "unknown template" messages.
                    def.broken = true;
                }
                templates_[it.key()] = def;
            }
        }
        return &src;
    }

    // Builds every template (so that unused ones are validated too), then the scene objects.
    std::vector<Entity*> Build(const Source* scene, std::map<std::string, EntityRef>& ids) {
        // Runs in name order, but a template that needs another builds it on the way. When the
        // loop reaches that one later, BuildTemplate returns at once with the stored root.
        for (auto& entry : templates_) BuildTemplate(entry.first);
        std::vector<Entity*> roots;
        // A null scene means Parse failed and has already recorded why.
        if (!scene || !scene->root.contains("objects")) return roots;
        const Json& objects = scene->root["objects"];
        if (!objects.is_array()) {
            Note(*scene, "/objects", "expected a list of objects, got " + JsonKind(objects));
            return roots;
        }
        Scope scope{scene, "", {}};
        std::vector<Pending> pending;
        // Objects that cannot be made are left out and the loop goes on, so one bad entry does not
        // hide problems in the next.
        for (size_t i = 0; i < objects.size(); ++i)
            if (Entity* e =
                    CreateTree(objects[i], NewPlace(nullptr, "objects", i), nullptr, 1, scope, pending))
                roots.push_back(e);
        // Runs after the last tree is made, so a field in the first object can name an id from the
        // last one.
        Fill(scope, pending);
        for (auto& [id, e] : scope.ids) ids[id] = e;
        return roots;
    }

    // Stop is thrown only after a problem has been recorded, so a build that ended early also
    // answers false here. Load relies on this when it swallows Stop.
    bool ok() const { return problems_.empty(); }

    // Where every object of the world (scene and templates) was written, walked without recursion.
    void Origins(std::unordered_map<const Entity*, ObjectOrigin>& out,
                 std::vector<std::unique_ptr<std::string>>& files) const {
        // The file names are copied into strings that the caller owns, because the sources die
        // with the builder. Each string has its own allocation, so its address holds when the
        // vector grows.
        std::unordered_map<const Source*, const std::string*> fileOf;
        for (const auto& src : sources_) {
            files.push_back(std::make_unique<std::string>(src->display));
            fileOf[src.get()] = files.back().get();
        }
        struct Step {
            const Entity* e;
            const Source* src;
            const Place* place;
            std::string inside;  // for parts of a template copy only
        };
        std::vector<Step> stack;
        for (const Entity* root : world_.roots()) stack.push_back({root, nullptr, nullptr, ""});
        for (const Entity* root : world_.templates()) stack.push_back({root, nullptr, nullptr, ""});
        out.reserve(entries_.size());
        while (!stack.empty()) {
            Step s = std::move(stack.back());
            stack.pop_back();
            // Objects written in a file have an entry of their own. Parts that came with a
            // template copy have none and keep the place handed down from the nearest written
            // object above them.
            if (auto it = entries_.find(s.e); it != entries_.end()) {
                s.src = it->second.first;
                s.place = it->second.second;
            }
            // For a copy written at /objects/2 whose child Arm has a child Hand, all three get the
            // pointer "/objects/2"; what tells them apart is the inside text: "", "Arm" and
            // "Arm/Hand".
            if (s.src) out[s.e] = ObjectOrigin{EntityRef(s.e), fileOf[s.src], PathOf(s.place), s.inside};
            for (size_t i = s.e->childCount(); i-- > 0;) {
                const Entity* child = s.e->Child(i);
                // A written child starts with an empty inside path, since its own pointer already
                // leads to it.
                if (entries_.count(child))
                    stack.push_back({child, s.src, s.place, ""});
                else
                    stack.push_back({child, s.src, s.place,
                                     s.inside.empty() ? child->name() : s.inside + "/" + child->name()});
            }
        }
    }

    // Every problem, one line each, in file order; the scene file's first.
    std::string Report() const {
        std::vector<const Problem*> sorted;
        for (const Problem& p : problems_) sorted.push_back(&p);
        // The sort is stable, so problems on the same line stay in the order they were found.
        std::stable_sort(sorted.begin(), sorted.end(), [](const Problem* a, const Problem* b) {
            if (a->source->order != b->source->order) return a->source->order < b->source->order;
            return a->line < b->line;
        });
        std::string out;
        for (const Problem* p : sorted) out += (out.empty() ? "" : "\n") + p->text;
        // Set only when a further problem was turned away; a load with exactly the maximum number
        // of errors prints no such note.
        if (truncated_)
            out +=
                "\n(stopped after " + std::to_string(kMaxSceneErrors) + " errors; fix these and load again)";
        return out;
    }

    // Reads go through the snapshot so that both builds see the same bytes, with the size limit
    // applied to includes as well.
    bool ReadFile(const fs::path& file, std::string& text, std::string& reason) {
        return files_.Read(file, kMaxSceneBytes, text, reason);
    }

  private:
    // Work left for the second pass: components, fields and overrides of one created object.
    struct Pending {
        // The pointers are borrowed: the entity from the world, the JSON from a source, the place
        // from the deque.
        Entity* entity;
        const Json* json;
        const Place* place;
        bool skipOverrides;  // its template failed: its overrides would only add noise
    };

    // Adding to the end of a deque leaves its existing elements where they are, so the returned
    // pointer stays good while the tree keeps growing.
    const Place* NewPlace(const Place* up, std::string_view key, size_t index) {
        places_.push_back(Place{up, key, index, true});
        return &places_.back();
    }
    const Place* NewPlace(const Place* up, std::string_view key) {
        places_.push_back(Place{up, key, 0, false});
        return &places_.back();
    }

    void Add(Problem p) {
        // Tested before adding, so the list never grows past the limit. The problem that would
        // exceed it is dropped and ends the build.
        if (problems_.size() >= kMaxSceneErrors) {
            truncated_ = true;
            throw Stop{};
        }
        problems_.push_back(std::move(p));
    }
    void Raw(const Source& src, size_t line, std::string text) { Add(Problem{&src, line, std::move(text)}); }

    // "file: /pointer: reason (line N, template 'T', object 'id')"; e names the object concerned.
    void Note(const Source& src, const std::string& pointer, const std::string& reason,
              const Entity* e = nullptr, const Scope* scope = nullptr) {
        // The line is found by following the pointer through the source text. That search is done
        // here, per message, so building needs no line numbers.
        size_t line = PlaceOfOffset(src.text, OffsetOfPointer(src.text, pointer)).line;
        std::string text = src.display + ": " + (pointer.empty() ? "/" : pointer) + ": " + reason +
                           " (line " + std::to_string(line);
        if (scope && !scope->templateName.empty()) text += ", template '" + scope->templateName + "'";
        if (std::string name = e ? ObjectName(*e) : ""; !name.empty()) text += ", object '" + name + "'";
        Add(Problem{&src, line, text + ")"});
    }
    [[noreturn]] void Fatal(const Source& src, const std::string& pointer, const std::string& reason,
                            const Entity* e = nullptr, const Scope* scope = nullptr) {
        // Note may itself throw Stop when the list is full; the result for the caller is the same.
        Note(src, pointer, reason, e, scope);
        throw Stop{};
    }

    // By id when it has one, else by its name path from the root of its tree.
    std::string ObjectName(const Entity& e) const {
        // ReadId fills this map before the rest of the object is read, so later messages about the
        // object can use its id.
        if (auto it = idOf_.find(&e); it != idOf_.end()) return it->second;
        std::vector<const Entity*> chain;
        for (const Entity* x = &e; x; x = x->parent()) chain.push_back(x);
        std::string out;
        bool named = false;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            named |= !(*it)->name().empty();
            // Nameless steps show as "?", so a Wheel under a nameless child of Car reads
            // "Car/?/Wheel".
            out += (it == chain.rbegin() ? "" : "/") +
                   ((*it)->name().empty() ? std::string("?") : (*it)->name());
        }
        return named ? out : "";  // nameless all the way up: the pointer says more
    }

    void ParseIncludes(const Source& src) {
        const Json& inc = src.root["include"];
        if (!inc.is_array()) {
            Note(src, "/include", "expected a list of template files, got " + JsonKind(inc));
            return;
        }
        // Each entry is checked separately; a bad one is reported and the rest are still read.
        for (size_t i = 0; i < inc.size(); ++i) {
            std::string at = "/include/" + std::to_string(i);
            if (!inc[i].is_string()) {
                Note(src, at, "expected a file path, got " + JsonKind(inc[i]));
                continue;
            }
            fs::path file;
            std::string reason;
            if (!ResolveContentPath(settings_.contentDir, inc[i].get<std::string>(), file, reason)) {
                Note(src, at, reason);
                continue;
            }
            std::string incDisplay = file.lexically_relative(settings_.contentDir).generic_string();
            if (included_.count(incDisplay)) continue;  // each file once; a cycle just ends here
            // Marked before the file is read or parsed. If A includes B and B includes A, the
            // second visit to A finds it here and returns; a file that cannot be read is likewise
            // reported only once.
            included_.insert(incDisplay);
            std::string incText, why;
            if (!ReadFile(file, incText, why)) {
                Note(src, at, "cannot read template file '" + inc[i].get<std::string>() + "': " + why);
                continue;
            }
            // The text is moved in so that the new source owns it; the view argument stays empty.
            // This call handles the child's own includes before it returns.
            const Source* child = Parse({}, incDisplay, std::move(incText));
            if (child && child->root.contains("objects"))
                Note(*child, "/objects", "a template file holds only templates");
        }
    }

    // Resolves the names that fields contain while Fill runs. References look only in the scope
    // being filled, whereas template names are shared by the whole build.
    class Context : public ReadContext {
      public:
        Context(Builder& b, Scope& s) : b_(b), s_(s) {}
        Entity* ResolveRef(std::string_view ref, std::string& reason) override {
            // Split at the first slash: "car/Wheel/Hub" is the object with id "car" and the child
            // path "Wheel/Hub". This works because ReadId refuses ids that contain a slash.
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
            Entity* root = it->second.inProgress ? it->second.root : b_.BuildTemplate(it->first);
            // Fill treats a fault with an empty reason as one not to report again.
            if (!root) reason.clear();  // broken, and already reported
            return root;
        }
        int LayerIndex(std::string_view name) override { return b_.world_.LayerIndex(name); }

      private:
        Builder& b_;
        Scope& s_;
    };

    // Reserves room for objects and components within the budget; past it the load stops.
    void Reserve(size_t objects, size_t components, const Source& src, const Place* place) {
        // Tested before anything is created. With a budget of 100 and 98 objects present, a copy
        // of 2 fits exactly, while a copy of 3 stops the load.
        if (world_.entityCount() + objects > budget_.objects)
            Fatal(
                src, PathOf(place),
                "the scene and its templates hold more than " + std::to_string(budget_.objects) + " objects");
        if (components_ + components > budget_.components)
            Fatal(src, PathOf(place),
                  "the scene and its templates hold more than " + std::to_string(budget_.components) +
                      " components");
        // Components are tallied here and not asked of the world, so each path that adds some must
        // come through Reserve first.
        components_ += components;
    }

    // Builds a template on first use and returns the stored root afterwards. It can call itself
    // through CreateTree, when a template contains a copy of another, and through Fill, when a
    // field names one. The reference to the map entry stays valid throughout, as no template is
    // added during Build.
    Entity* BuildTemplate(const std::string& name) {
        TemplateDef& def = templates_.at(name);
        if (def.broken || def.inProgress) return def.root;
        if (def.root) return def.root;
        // Counts builds that are under way at the same time, not templates in total. The count is
        // not put back when Stop is thrown, which does no harm because Stop ends the whole build.
        if (templateDepth_ >= kMaxTemplateDepth)
            Fatal(*def.source, PathOf(def.place),
                  "templates nest deeper than " + std::to_string(kMaxTemplateDepth) +
                      " levels (at template '" + name + "')");
        ++templateDepth_;
        def.inProgress = true;
        Scope scope{def.source, name, {}};
        std::vector<Pending> pending;
        Entity* root = CreateTree(*def.json, def.place, nullptr, 1, scope, pending, /*asTemplate=*/true);
        // Stored before Fill, so that a field inside the template that names the template itself
        // finds its root.
        def.root = root;
        Fill(scope, pending);
        def.inProgress = false;
        --templateDepth_;
        if (!root) {
            def.broken = true;
            return nullptr;
        }
        // Must follow Fill: the components are added there, and they have to be counted for the
        // budget of later copies.
        Measure(def);
        return root;
    }

    // Height and size of a built template, walked without recursion.
    static void Measure(TemplateDef& def) {
        // The root counts as level 1, so a root with a child and a grandchild has height 3 and 3
        // objects. The totals are added onto zeros, so this may run only once per template.
        std::vector<std::pair<const Entity*, int>> stack{{def.root, 1}};
        while (!stack.empty()) {
            auto [e, depth] = stack.back();
            stack.pop_back();
            def.height = std::max(def.height, depth);
            ++def.objects;
            def.components += e->components().size();
            for (size_t i = 0; i < e->childCount(); ++i) stack.emplace_back(e->Child(i), depth + 1);
        }
    }

    // Pass one: objects, their names, poses and children, so that references can point anywhere.
    Entity* CreateTree(const Json& j, const Place* place, Entity* parent, int depth, Scope& scope,
                       std::vector<Pending>& pending, bool asTemplate = false) {
        const Source& src = *scope.source;
        if (!j.is_object()) {
            Note(src, PathOf(place), "expected an object, got " + JsonKind(j), parent, &scope);
            return nullptr;
        }
        // Its destructor lowers the count on each way out, including early returns and Stop. The
        // count covers nested template builds too, since those pass through CreateTree again while
        // the outer calls wait.
        struct FrameCount {
            int& n;
            ~FrameCount() { --n; }
        } frame{++frames_};
        if (frames_ > kMaxBuildFrames)
            Fatal(src, PathOf(place), "templates and their objects nest too deeply", parent, &scope);

        Entity* e = nullptr;
        bool templateFailed = false;
        if (j.contains("template")) {
            e = CopyTemplate(j["template"], place, parent, depth, scope, asTemplate);
            templateFailed = e == nullptr;
        }
        // Also reached when the template copy failed. A plain object then takes its place, so that
        // its id, children and components are still checked and references to it do not cause
        // follow-up errors.
        if (!e) {
            Reserve(1, 0, src, place);
            e = asTemplate && !parent ? &world_.CreateTemplate("") : &world_.BuildEntity("", parent);
        }
        // True only for the root of a template definition that has neither a name nor a template
        // to copy; it then goes by the template's name.
        if (!j.contains("template") && !j.contains("name") && !parent && !scope.templateName.empty())
            e->SetName(scope.templateName);
        if (live_) entries_[e] = {&src, place};  // where it was written, for Origins
        if (j.contains("id")) ReadId(*e, j["id"], place, scope);
        ReadObjectHeader(*e, j, place, scope);

        static const std::set<std::string> keys = {"id",         "name",     "tag",      "layer",
                                                   "active",     "position", "rotation", "scale",
                                                   "components", "children", "template", "override"};
        // An unknown key counts as an error and fails the load, so a misspelt entry cannot go
        // unnoticed. A new kind of entry must be added to the set above.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key()))
                Note(src, PathOf(place) + "/" + Escape(it.key()), "unknown entry '" + it.key() + "'", e,
                     &scope);

        if (j.contains("children")) {
            const Json& c = j["children"];
            if (!c.is_array()) {
                // Depth starts at 1 for a root. An object at the deepest allowed level may still
                // have an empty list of children.
                Note(src, PathOf(place) + "/children", "expected a list of objects, got " + JsonKind(c), e,
                     &scope);
            } else if (!c.empty() && depth >= kMaxObjectDepth) {
                Note(src, PathOf(place) + "/children",
                     "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels", e, &scope);
            } else {
                for (size_t i = 0; i < c.size(); ++i)
                    CreateTree(c[i], NewPlace(place, "children", i), e, depth + 1, scope, pending,
                               asTemplate);
            }
        }
        // Added after the children have added theirs, so Fill reaches children before their
        // parent. For plain fields, an override on an outer object is therefore applied after one
        // on an object inside it, and wins.
        pending.push_back({e, &j, place, templateFailed});
        return e;
    }

    // A copy of a named template as the object at place; null (and reported) when it cannot be.
    Entity* CopyTemplate(const Json& t, const Place* place, Entity* parent, int depth, Scope& scope,
                         bool asTemplate) {
        const Source& src = *scope.source;
        if (!t.is_string()) {
            Note(src, PathOf(place) + "/template", "expected a template name, got " + JsonKind(t), parent,
                 &scope);
            return nullptr;
        }
        const std::string& name = t.get_ref<const std::string&>();
        auto it = templates_.find(name);
        if (it == templates_.end()) {
            Note(src, PathOf(place) + "/template", "unknown template '" + name + "'", parent, &scope);
            return nullptr;
        }
        // Catches loops of any length. If A copies B and B copies A, then A is still in progress
        // when B asks for it, and the fault is reported at B's use.
        if (it->second.inProgress) {
            Note(src, PathOf(place) + "/template", "template '" + name + "' contains itself", parent, &scope);
            return nullptr;
        }
        Entity* from = BuildTemplate(it->first);
        if (!from) return nullptr;  // broken, and already reported
        const TemplateDef& def = it->second;
        // The copy's root sits at this depth and counts as its first level. At depth 3, a template
        // 4 levels high reaches 3 + 4 - 1 = level 6.
        if (depth + def.height - 1 > kMaxObjectDepth) {
            Note(src, PathOf(place) + "/template",
                 "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels (template '" +
                     name + "' is " + std::to_string(def.height) + " deep)",
                 parent, &scope);
            return nullptr;
        }
        // The copy's full size is reserved in one go, before any of it exists. Its components are
        // counted here because Fill only sees the ones written in the file.
        Reserve(def.objects, def.components, src, place);
        return &world_.BuildCopy(*from, parent, asTemplate);
    }

    void ReadId(Entity& e, const Json& id, const Place* place, Scope& scope) {
        const Source& src = *scope.source;
        if (!id.is_string() || id.get_ref<const std::string&>().empty()) {
            Note(src, PathOf(place) + "/id", "expected a non-empty id string", &e, &scope);
            return;
        }
        const std::string& text = id.get_ref<const std::string&>();
        if (text.find('/') != std::string::npos) {
            Note(src, PathOf(place) + "/id", "an id may not contain '/'", &e, &scope);
            return;
        }
        // The first object keeps the id, and references go to it. The second is reported and is
        // not entered in the name map, so messages refer to it by its name path.
        if (!scope.ids.emplace(text, &e).second) {
            Note(src, PathOf(place) + "/id", "duplicate id '" + text + "'", &e, &scope);
            return;
        }
        idOf_[&e] = text;
    }

    // Each value is checked before it is applied, and a missing entry changes nothing, so an
    // object made from a template keeps what the copy gave it.
    void ReadObjectHeader(Entity& e, const Json& j, const Place* place, Scope& scope) {
        const Source& src = *scope.source;
        auto at = [&](const char* key) { return PathOf(place) + "/" + key; };
        if (j.contains("name")) {
            if (!j["name"].is_string())
                Note(src, at("name"), "expected a string, got " + JsonKind(j["name"]), &e, &scope);
            else
                e.SetName(j["name"].get<std::string>());
        }
        if (j.contains("tag")) {
            const Json& t = j["tag"];
            if (!t.is_string()) {
                Note(src, at("tag"), "expected a tag name, got " + JsonKind(t), &e, &scope);
            } else {
                bool known = false;
                for (const auto& tag : world_.tagNames) known |= tag == t.get_ref<const std::string&>();
                if (!known)
                    Note(src, at("tag"), "unknown tag '" + t.get<std::string>() + "'", &e, &scope);
                else
                    e.SetTag(t.get<std::string>());
            }
        }
        if (j.contains("layer")) {
            const Json& l = j["layer"];
            // Stays -1 unless a known name or a whole number from 0 to 31 is given: 31 is
            // accepted, while 32, -1 and 1.0 are reported.
            int layer = -1;
            if (l.is_string()) layer = world_.LayerIndex(l.get<std::string>());
            if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() < 32)
                layer = int(l.get<long long>());
            if (layer < 0)
                Note(src, at("layer"), "unknown layer " + Echo(l), &e, &scope);
            else
                e.SetLayer(layer);
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean())
                Note(src, at("active"), "expected a boolean, got " + JsonKind(j["active"]), &e, &scope);
            else
                e.SetActive(j["active"].get<bool>());
        }
        // These values are plain numbers, so they are read with a context that has no objects or
        // templates to offer.
        NullReadContext none;
        if (j.contains("position")) {
            Vec3 p;
            // A filled status means a fault. Its path is added to the pointer so that the message
            // can name the part of the value at fault. The value is read into a local first, so
            // the transform stays as it was.
            if (ReadStatus s = FieldTraits<Vec3>::Read(p, j["position"], none))
                Note(src, at("position") + s->path, s->reason, &e, &scope);
            else
                e.transform().SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            Quat q;
            if (ReadStatus s = FieldTraits<Quat>::Read(q, j["rotation"], none))
                Note(src, at("rotation") + s->path, s->reason, &e, &scope);
            else
                e.transform().SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            Vec3 sc;
            if (ReadStatus s = FieldTraits<Vec3>::Read(sc, j["scale"], none))
                Note(src, at("scale") + s->path, s->reason, &e, &scope);
            else
                e.transform().SetLocalScale(sc);
        }
    }

    // A property value, set after every field: its setter may read any of them.
    struct PropertySet {
        Component* component;
        const FieldInfo* field;
        const Json* value;
        std::string pointer;
        size_t offset;  // in the file, for file order
    };

    // Sets a field now, or keeps a property for later; false when it was kept.
    bool SetOrKeep(Component& comp, const std::string& key, const Json& value, const std::string& pointer,
                   std::vector<PropertySet>& properties, const Source& src, ReadStatus& status,
                   ReadContext& ctx) {
        // An unknown key gives null here and goes on to SetOne, whose status the caller reports.
        const FieldInfo* f = comp.type().FindField(key);
        if (f && f->property && f->read) {
            properties.push_back({&comp, f, &value, pointer, OffsetOfPointer(src.text, pointer)});
            // The status is left untouched in this case; callers must test the return value before
            // looking at it.
            return false;
        }
        status = SetOne(comp, key, value, ctx);
        return true;
    }

    // Pass two: every object's components, then their fields (so that a reference may name a
    // component declared further down), then overrides, then properties in the file's order.
    void Fill(Scope& scope, std::vector<Pending>& pending) {
        // Bound to this scope, so the same reference text can mean different objects in a template
        // and in the scene.
        Context ctx(*this, scope);
        const Source& src = *scope.source;
        struct Filled {
            Component* component;
            const Json* json;
            const Place* place;  // of the object
            size_t index;
        };
        // All components of the scope are added before the first field is set; the list remembers
        // which JSON each one is to be filled from.
        std::vector<Filled> filled;
        for (const Pending& p : pending) {
            const Json& j = *p.json;
            if (!j.contains("components")) continue;
            const Json& comps = j["components"];
            if (!comps.is_array()) {
                Note(src, PathOf(p.place) + "/components",
                     "expected a list of components, got " + JsonKind(comps), p.entity, &scope);
                continue;
            }
            for (size_t i = 0; i < comps.size(); ++i)
                if (Component* c = AddComponent(*p.entity, comps[i], p.place, i, scope))
                    filled.push_back({c, &comps[i], p.place, i});
        }
        std::vector<PropertySet> properties;
        for (const Filled& f : filled)
            for (auto it = f.json->begin(); it != f.json->end(); ++it) {
                // Already used by AddComponent to choose the type; it is not a field.
                if (it.key() == "type") continue;
                const std::string pointer =
                    PathOf(f.place) + "/components/" + std::to_string(f.index) + "/" + Escape(it.key());
                ReadStatus s;
                // A fault without a reason is passed over. The problem it stems from is already on
                // the list, so the load still fails.
                if (SetOrKeep(*f.component, it.key(), it.value(), pointer, properties, src, s, ctx) && s &&
                    !s->reason.empty())
                    Note(src, pointer + s->path, s->reason, &f.component->entity(), &scope);
            }
        for (const Pending& p : pending)
            if (p.json->contains("override") && !p.skipOverrides)
                ApplyOverrides(*p.entity, (*p.json)["override"], p.place, scope, ctx, properties);
        // Properties from component lists and from overrides are mixed in one list, gathered in
        // two loops. Sorting by offset makes the setters run in the order the values are written,
        // whichever loop found them.
        std::stable_sort(properties.begin(), properties.end(),
                         [](const PropertySet& a, const PropertySet& b) { return a.offset < b.offset; });
        for (const PropertySet& ps : properties) {
            ReadStatus s =
                live_ ? ps.field->read(ps.component, *ps.value, ctx) : ps.field->check(*ps.value, ctx);
            if (s && !s->reason.empty())
                Note(src, ps.pointer + s->path, s->reason, &ps.component->entity(), &scope);
        }
    }

    Component* AddComponent(Entity& e, const Json& c, const Place* place, size_t index, Scope& scope) {
        const Source& src = *scope.source;
        auto at = [&] { return PathOf(place) + "/components/" + std::to_string(index); };
        if (!c.is_object()) {
            Note(src, at(), "expected a component object, got " + JsonKind(c), &e, &scope);
            return nullptr;
        }
        if (!c.contains("type") || !c["type"].is_string()) {
            Note(src, at() + "/type", "a component needs a \"type\" name", &e, &scope);
            return nullptr;
        }
        const std::string& typeName = c["type"].get_ref<const std::string&>();
        const TypeInfo* type = Types().Find(typeName);
        if (!type) {
            Note(src, at() + "/type", "unknown component type '" + typeName + "'", &e, &scope);
            return nullptr;
        }
        // A type without a create function can be looked up, for example by an override, but not
        // added.
        if (!type->create) {
            Note(src, at() + "/type", "component type '" + typeName + "' is abstract", &e, &scope);
            return nullptr;
        }
        Reserve(0, 1, src, place);
        return &e.Add(*type);
    }

    // An empty reason means the fault was reported already (a broken template).
    static ReadStatus SetOne(Component& comp, const std::string& field, const Json& value, ReadContext& ctx) {
        // Handled here because it is a switch on the component itself and is set through
        // SetEnabled, not through the type's fields.
        if (field == "enabled") {
            if (!value.is_boolean()) return Mismatch("a boolean", value);
            comp.SetEnabled(value.get<bool>());
            return std::nullopt;
        }
        return SetField(comp, field, value, ctx);
    }

    void ApplyOverrides(Entity& root, const Json& o, const Place* place, Scope& scope, ReadContext& ctx,
                        std::vector<PropertySet>& properties) {
        const Source& src = *scope.source;
        if (!o.is_object()) {
            Note(src, PathOf(place) + "/override",
                 "expected an object of \"Child/Path/Type.field\": value, got " + JsonKind(o), &root, &scope);
            return;
        }
        for (auto it = o.begin(); it != o.end(); ++it) {
            const std::string& key = it.key();
            auto at = [&] { return PathOf(place) + "/override/" + Escape(key); };
            // The last slash ends the child path, then the first dot after it ends the type name.
            // "Arm.L/Hand/Light.color" gives the child "Arm.L/Hand", the type "Light" and the
            // field "color"; dots in child names do no harm.
            size_t slash = key.rfind('/');
            std::string childPath = slash == std::string::npos ? "" : key.substr(0, slash);
            std::string typeField = slash == std::string::npos ? key : key.substr(slash + 1);
            size_t dot = typeField.find('.');
            if (dot == std::string::npos) {
                Note(src, at(), "expected \"Child/Path/Type.field\", got \"" + key + "\"", &root, &scope);
                continue;
            }
            // Without a slash the key refers to the object itself, as in "Light.color".
            Entity* target = childPath.empty() ? &root : root.FindChild(childPath);
            if (!target) {
                Note(src, at(), "no child '" + childPath + "' in '" + root.name() + "'", &root, &scope);
                continue;
            }
            // An override changes only a component that is already there; neither a missing child
            // nor a missing component is created for it.
            std::string typeName = typeField.substr(0, dot);
            const TypeInfo* type = Types().Find(typeName);
            if (!type) {
                Note(src, at(), "unknown component type '" + typeName + "'", target, &scope);
                continue;
            }
            Component* comp = target->Get(*type);
            if (!comp) {
                Note(src, at(), "object '" + target->name() + "' has no " + typeName + " component", target,
                     &scope);
                continue;
            }
            ReadStatus s;
            if (SetOrKeep(*comp, typeField.substr(dot + 1), it.value(), at(), properties, src, s, ctx) && s &&
                !s->reason.empty())
                Note(src, at() + s->path, s->reason, target, &scope);
        }
    }

    World& world_;
    // Settings, budget and snapshot are held by reference and must outlive the builder.
    const ProjectSettings& settings_;
    const SceneBudget& budget_;
    FileSnapshot& files_;
    std::vector<std::unique_ptr<Source>> sources_;
    std::deque<Place> places_;
    std::set<std::string> included_;
    std::map<std::string, TemplateDef> templates_;
    std::unordered_map<const Entity*, std::string> idOf_;
    std::unordered_map<const Entity*, std::pair<const Source*, const Place*>> entries_;
    std::vector<Problem> problems_;
    bool truncated_ = false;
    // Running total over templates, their copies and the scene, compared with the budget in
    // Reserve.
    size_t components_ = 0;
    int templateDepth_ = 0;
    int frames_ = 0;
    bool live_ = true;
};

}  // namespace

SceneLoader::SceneLoader(ProjectSettings settings) : settings_(std::move(settings)) {}

// A scene file as messages name it: relative to the content folder when it lies inside,
// however either was given (relative or absolute), else as given.
std::string SceneLoader::DisplayName(const fs::path& file) const {
    std::error_code ec;
    // Both paths are made absolute and cleaned of "." and ".." steps first, because the comparison
    // below works on text alone. The error code overload keeps a failure from throwing.
    const fs::path absFile = fs::absolute(file, ec).lexically_normal();
    const fs::path absContent = fs::absolute(settings_.contentDir, ec).lexically_normal();
    std::string display = absFile.lexically_relative(absContent).generic_string();
    // With the content folder /game/content, /game/content/scenes/a.json becomes "scenes/a.json".
    // For /game/save/a.json the result would start with "..", so the path is shown as it was
    // given. An empty result means that no relative path exists, for instance between two drives.
    if (display.empty() || display.rfind("..", 0) == 0) display = file.generic_string();
    return display;
}

// Returns false with the report in error; error is not touched on success. If validation fails the
// world is unchanged, but after a failure in the second build it is left empty.
bool SceneLoader::Load(World& world, const std::string& text, const std::string& displayName,
                       const std::string& sceneName, std::string& error, bool validateOnly,
                       std::shared_ptr<FileSnapshot> files) {
    // The scratch build and the live one read the same bytes of every include.
    if (!files) files = files_ ? files_ : std::make_shared<FileSnapshot>();
    // Validate in a scratch world first: nothing runs there, and a fault leaves the live scene alone.
    {
        World scratch;
        // Needed before building, since tags and layers are looked up in the world itself.
        settings_.ApplyTo(scratch);
        std::map<std::string, EntityRef> ids;
        Builder b(scratch, settings_, budget_, /*live=*/false, *files);
        try {
            b.Build(b.Parse(text, displayName), ids);
        } catch (const Stop&) {
        }
        // The ids and the scratch world end with this block; only the verdict and the report are
        // carried over.
        if (!b.ok()) {
            error = b.Report();
            return false;
        }
    }
    // Leaves before the world is touched, which is why the check functions can pass an empty one.
    if (validateOnly) return true;
    // From here on the old scene is gone. The settings are applied again after clearing, and
    // before the build looks up tags and layers.
    world.Clear();
    settings_.ApplyTo(world);
    ids_.clear();
    // The origins point into the strings of originFiles_, so the two must be emptied together.
    origins_.clear();
    originFiles_.clear();
    std::vector<Entity*> roots;
    {
        Builder b(world, settings_, budget_, /*live=*/true, *files);
        try {
            roots = b.Build(b.Parse(text, displayName), ids_);
        } catch (const Stop&) {
        }
        if (!b.ok()) {  // the scratch build passed, so this cannot happen short of a changed include
            error = b.Report();
            world.Clear();
            ids_.clear();
            return false;
        }
        // Has to happen while the builder is alive, because it reads the builder's entries, places
        // and sources.
        b.Origins(origins_, originFiles_);
    }
    world.SetSceneName(sceneName);
    // Comes last, so that objects start only when the whole scene is built, its origins are
    // recorded and its name is set. Only the scene's own roots are passed, not the templates.
    world.StartSceneObjects(roots);
    return true;
}

const ObjectOrigin* SceneLoader::OriginOf(const Entity& e) const {
    auto it = origins_.find(&e);
    // The map is keyed by address, and a new object may get the address of a destroyed one. The
    // stored reference must therefore still lead to this very object, otherwise the answer is
    // null.
    return it != origins_.end() && it->second.object.Get() == &e ? &it->second : nullptr;
}

// Goes the other way from DisplayName: a relative name that exists below the content folder
// becomes that file, and other names are returned as given.
fs::path SceneLoader::FileOf(const std::string& display) const {
    const fs::path p(display);
    std::error_code ec;
    if (p.is_absolute() || !fs::exists(settings_.contentDir / p, ec)) return p;
    return settings_.contentDir / p;
}

bool SceneLoader::LoadText(World& world, const std::string& text, const std::string& displayName,
                           const std::string& sceneName, std::string& error) {
    return Load(world, text, displayName, sceneName, error, false);
}

bool SceneLoader::LoadFile(World& world, const fs::path& file, const std::string& sceneName,
                           std::string& error) {
    std::string text;
    const std::string display = DisplayName(file);
    // The same snapshot is handed on to Load, so the scene file and its includes are read through
    // one set of files.
    auto files = files_ ? files_ : std::make_shared<FileSnapshot>();
    if (std::string why; !files->Read(file, kMaxSceneBytes, text, why)) {
        error = display + ": cannot read the scene file: " + why;
        return false;
    }
    return Load(world, text, display, sceneName, error, false, files);
}

bool SceneLoader::LoadScene(World& world, const std::string& name, std::string& error) {
    fs::path file = settings_.ScenePath(name);
    // An empty path means that the name is not a listed scene; nothing has been read or cleared at
    // this point.
    if (file.empty()) {
        error = "unknown scene '" + name + "' (not in the build list of " +
                (settings_.contentDir / "project.json").string() + ")";
        return false;
    }
    return LoadFile(world, file, name, error);
}

bool SceneLoader::Check(const fs::path& file, std::string& error) {
    std::string text;
    const std::string display = DisplayName(file);
    auto files = files_ ? files_ : std::make_shared<FileSnapshot>();
    if (std::string why; !files->Read(file, kMaxSceneBytes, text, why)) {
        error = display + ": cannot read the scene file: " + why;
        return false;
    }
    // Only fills the parameter: Load validates in its own scratch world and returns before using
    // this one.
    World none;
    return Load(none, text, display, "", error, true, files);
}

// Includes named in the text are still read from the content folder, so the result depends on
// those files too.
bool SceneLoader::CheckText(const std::string& text, const std::string& displayName, std::string& error) {
    World none;
    return Load(none, text, displayName, "", error, true);
}

void SceneLoader::Attach(World& world) {
    settings_.ApplyTo(world);
    // The callback keeps a pointer to this loader, so the loader must stay alive and in place for
    // as long as the world may ask for a scene by name.
    world.SetSceneBuilder(
        [this](World& w, const std::string& name, std::string& error) { return LoadScene(w, name, error); });
}

}  // namespace eng
