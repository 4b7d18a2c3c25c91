/*
 * Edits a scene file as text, with undo and redo as stacks of whole texts. An edit finds the
 * entity's entry in the file, changes a copy of text_ and hands it to Take, which adopts it only
 * when the loader's check passes. Edits leave the running world as it is; LoadInto starts the host
 * from the current text. Save writes text_ only while the file still equals onDisk_, the text last
 * read or written. Open has to succeed first, since the other steps rely on the settings, name and
 * texts it sets.
 */
#include "app/editor/scene_editor.h"

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/editor/json_spans.h"
#include "app/host/host.h"
#include "enemies/dynamic_spawn_point.h"
#include "enemies/enemy_base.h"
#include "enemies/static_spawn_point.h"
#include "platform/base/file_read.h"
#include "platform/core/world.h"
#include "squad/turn.h"
#include "track/bomb_trigger.h"
#include "track/bumper.h"
#include "track/piano_trigger.h"
#include "track/shield_upgrade.h"
#include "track/trap.h"
#include "track/upgrade_gate.h"
#include "weapons/gun_data.h"
#include "weapons/gun_upgrade.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// As the loader reads it: a regular file within the scene limit (never a FIFO or /dev/zero).
bool ReadText(const fs::path& file, std::string& text) {
    // The reader's reason is dropped; Open and Save word their own message.
    std::string why;
    return eng::ReadRegularFile(file, eng::kMaxSceneBytes, text, why);
}

// The first line of a load's report: enough for a status line.
std::string FirstLine(const std::string& report) {
    return report.substr(0, report.find('\n'));
}

// "/objects/3/children/1" -> "/objects/3/children" and 1; false for a pointer to no list item.
bool SplitItem(const std::string& pointer, std::string& list, size_t& index) {
    // Writes `list` and `index` only on success. "/templates/gate" is refused because "gate" is no
    // number.
    const size_t slash = pointer.rfind('/');
    if (slash == std::string::npos || slash + 1 >= pointer.size()) return false;
    const std::string last = pointer.substr(slash + 1);
    if (last.find_first_not_of("0123456789") != std::string::npos) return false;
    list = pointer.substr(0, slash);
    index = std::stoul(last);
    return true;
}

// Every id the file's objects carry, nested ones too.
void CollectIds(const Span& objects, std::set<std::string>& ids) {
    // Adds to `ids` without clearing it, which lets the recursion gather nested lists into the
    // same set.
    for (const Span& o : objects.values) {
        if (o.kind != Span::Kind::Object) continue;
        if (const Span* id = o.Member("id"); id && id->scalar.is_string())
            ids.insert(id->scalar.get<std::string>());
        if (const Span* children = o.Member("children"); children && children->kind == Span::Kind::Array)
            CollectIds(*children, ids);
    }
}

// An entry's text with every id it declares renamed to one the file does not use yet, and its
// references to them following; references to objects outside keep pointing there.
std::string RenamedCopy(const std::string& entryText, std::set<std::string>& used) {
    Span copy;
    // Text that does not parse is handed back unchanged; Take then checks the file that holds it.
    if (!ParseSpans(entryText, copy)) return entryText;
    std::map<std::string, std::string> renamed;
    struct Change {
        size_t begin, end;
        std::string id;
        bool isRef;
    };
    std::vector<Change> changes;
    std::function<void(const Span&)> walk = [&](const Span& s) {
        // Goes into every nested value, not just "children", so ids and refs inside component data
        // are found too. The test for an object comes before keys[i], because a list has no keys.
        for (size_t i = 0; i < s.values.size(); ++i) {
            const Span& v = s.values[i];
            if (s.kind == Span::Kind::Object && v.scalar.is_string() &&
                (s.keys[i] == "id" || s.keys[i] == "ref"))
                changes.push_back({v.begin, v.end, v.scalar.get<std::string>(), s.keys[i] == "ref"});
            walk(v);
        }
    };
    walk(copy);
    // New names are settled before any text changes, since a ref may stand ahead of the id it
    // means.
    for (const Change& c : changes) {
        if (c.isRef || renamed.count(c.id)) continue;
        std::string fresh;
        // Counts up from 2 to the first free name: for "gate" with "gate-2" taken it gives
        // "gate-3". The name is then marked as used, so a later id of the same entry cannot get it
        // too.
        for (int n = 2; fresh.empty() || used.count(fresh); ++n) fresh = c.id + "-" + std::to_string(n);
        used.insert(fresh);
        renamed[c.id] = fresh;
    }
    std::string out = entryText;
    // From the last change to the first: a new name has another length, and replacing from the
    // front would shift the offsets still to be used.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
        // A reference may go on after the id with a slash. Only the head is looked up and the rest
        // is kept: "gate/frame" becomes "gate-3/frame".
        const std::string head = it->id.substr(0, it->id.find('/'));
        auto to = renamed.find(head);
        if (to == renamed.end()) continue;
        out.replace(it->begin, it->end - it->begin, Quote(to->second + it->id.substr(head.size())));
    }
    return out;
}

// Where a shipped level file comes from, when a tool makes it from a description.
std::string GeneratedNote(const fs::path& file, const fs::path& contentDir) {
    std::error_code ec;
    const fs::path tools = contentDir.parent_path() / "tools" / "levels";
    // Without the script there is nothing to warn of. The error_code overloads keep a file system
    // error from throwing.
    if (!fs::is_regular_file(tools / "make_levels.py", ec)) return "";
    // Both sides are resolved, so that a relative path or a symbolic link still compares equal to
    // the scenes folder.
    const fs::path scenes = fs::weakly_canonical(contentDir / "scenes", ec);
    const fs::path at = fs::weakly_canonical(file, ec);
    const std::string name = at.filename().string();
    // "level-" and ".json" take 11 characters, so a longer name has something between them, which
    // must be digits: "level-12.json" has 13 and leaves "12".
    const bool level = name.rfind("level-", 0) == 0 && name.size() > 11 &&
                       name.substr(name.size() - 5) == ".json" &&
                       name.substr(6, name.size() - 11).find_first_not_of("0123456789") == std::string::npos;
    if (!level || at.parent_path() != scenes) return "";
    return "scenes/" + name +
           " is made by tools/levels/make_levels.py from tools/levels/levels.py: carry the change into "
           "levels.py, or it is lost when the levels are made again";
}

}  // namespace

bool SceneEditor::Open(const fs::path& file, const eng::ProjectSettings& settings, std::string& error) {
    settings_ = settings;
    file_ = file;
    display_ = eng::SceneLoader(settings).DisplayName(file);
    if (!ReadText(file, text_)) {
        error = display_ + ": cannot read the scene file";
        return false;
    }
    saved_ = onDisk_ = text_;
    // The stacks hold whole texts of the file opened before, and undoing into one of them would
    // put that file's content here.
    undo_.clear();
    redo_.clear();
    generated_ = GeneratedNote(file, settings.contentDir);
    return true;
}

// Passes the text in memory and not the file, so edits show before they are saved.
bool SceneEditor::LoadInto(Host& host, std::string& error) const {
    return host.StartSceneText(text_, display_, file_, error);
}

// SetField, SetPose, Duplicate, Delete and Add end here. A refused text changes nothing: text_ and
// both stacks stay as they were, and `reason` says why.
bool SceneEditor::Take(std::string newText, const std::string& what, std::string& reason) {
    std::string error;
    if (!eng::SceneLoader(settings_).CheckText(newText, display_, error)) {
        reason = "not done, the file would not load: " + FirstLine(error);
        return false;
    }
    undo_.push_back({std::move(text_), what});
    text_ = std::move(newText);
    // The undone texts do not contain this edit, so redoing one would silently drop it.
    redo_.clear();
    return true;
}

bool SceneEditor::SetField(const eng::SceneLoader& loader, const eng::Entity& e, const eng::Component& c,
                           const std::string& field, const eng::Json& value, std::string& reason) {
    EntryPlace place;
    // Worked on as a copy, so a failure halfway leaves text_ whole.
    std::string text = text_;
    if (!PlaceOf(loader, display_, e, place, reason) ||
        !EditFieldText(text, place, e, c, field, value, reason))
        return false;
    return Take(std::move(text), "set " + e.name() + " " + c.type().name + "." + field, reason);
}

bool SceneEditor::SetPose(const eng::SceneLoader& loader, const eng::Entity& e, eng::Vec3 position,
                          eng::Vec3 euler, std::string& reason) {
    EntryPlace place;
    std::string text = text_;
    if (!PlaceOf(loader, display_, e, place, reason) ||
        !EditPoseText(text, place, e.name(), position, euler, reason))
        return false;
    return Take(std::move(text), "moved " + e.name(), reason);
}

bool SceneEditor::Duplicate(const eng::SceneLoader& loader, const eng::Entity& e, std::string& made,
                            std::string& reason) {
    EntryPlace place;
    if (!PlaceOf(loader, display_, e, place, reason)) return false;
    // A part of a template copy has no list entry of its own that could be copied.
    if (!place.inside.empty()) {
        reason = "'" + e.name() + "' is part of a template copy: duplicate the copy, or add a child entry";
        return false;
    }
    std::string listPointer;
    size_t index = 0;
    // Owns the spans that `list`, `objects` and `entry` point into, so it has to live until the
    // insertion is done.
    Span root;
    if (!SplitItem(place.pointer, listPointer, index) || !ParseSpans(text_, root)) {
        reason = "the scene file has no list entry at " + place.pointer;
        return false;
    }
    const Span* list = SpanAt(root, listPointer);
    // Ids are gathered from the top of the file even when the entry sits in a list of children, so
    // the copy's names are new to the whole tree of objects.
    const Span* objects = SpanAt(root, "/objects");
    if (!list || list->kind != Span::Kind::Array || index >= list->values.size() || !objects) {
        reason = "the scene file has no list entry at " + place.pointer;
        return false;
    }
    std::set<std::string> used;
    CollectIds(*objects, used);
    const Span& entry = list->values[index];
    const std::string copy = RenamedCopy(text_.substr(entry.begin, entry.end - entry.begin), used);
    std::string text = text_;
    // The offsets in `list` were measured in text_; they fit `text` because it is still an
    // identical copy.
    InsertItem(text, *list, index, copy);
    // The copy stands right behind its source: duplicating "/objects/3" gives "/objects/4". It is
    // set before the check in Take, so use it only when true is returned.
    made = listPointer + "/" + std::to_string(index + 1);
    return Take(std::move(text), "duplicated " + e.name(), reason);
}

bool SceneEditor::Delete(const eng::SceneLoader& loader, const eng::Entity& e, std::string& reason) {
    EntryPlace place;
    if (!PlaceOf(loader, display_, e, place, reason)) return false;
    if (!place.inside.empty()) {
        reason = "'" + e.name() + "' is part of a template copy: the file can delete the copy, not its parts";
        return false;
    }
    std::string listPointer;
    size_t index = 0;
    Span root;
    // Stays null when the pointer, the parse or the lookup fails, so one test below covers the
    // three.
    const Span* list = nullptr;
    if (SplitItem(place.pointer, listPointer, index) && ParseSpans(text_, root))
        list = SpanAt(root, listPointer);
    if (!list || list->kind != Span::Kind::Array || index >= list->values.size()) {
        reason = "the scene file has no list entry at " + place.pointer;
        return false;
    }
    std::string text = text_;
    RemoveItem(text, *list, index);
    return Take(std::move(text), "deleted " + e.name(), reason);
}

bool SceneEditor::Add(const std::string& templateName, eng::Vec3 position, std::string& made,
                      std::string& reason) {
    Span root;
    const Span* objects = nullptr;
    if (ParseSpans(text_, root)) objects = SpanAt(root, "/objects");
    if (!objects || objects->kind != Span::Kind::Array) {
        reason = "the scene file has no list of objects";
        return false;
    }
    eng::Json at = eng::Json::array();
    // Rounded to four decimals as a double, so no float noise gets into the file: 1.2345678 is
    // written as 1.2346.
    for (float f : {position.x, position.y, position.z}) at.push_back(std::round(double(f) * 1e4) / 1e4);
    std::string text = text_;
    InsertItem(text, *objects, std::string::npos,
               "{\"template\": " + Quote(templateName) + ", \"position\": " + HandWritten(at) + "}");
    // The spans still describe the text before the insertion, so their count is the new item's
    // index: with five objects it is "/objects/5".
    made = "/objects/" + std::to_string(objects->values.size());
    return Take(std::move(text), "added " + templateName, reason);
}

// Moves the current text to the redo stack under the same label, so that Redo names the same edit.
// The file on disk is not touched, and the caller has to load the text again to show it.
bool SceneEditor::Undo(std::string& what) {
    if (undo_.empty()) return false;
    what = undo_.back().what;
    redo_.push_back({std::move(text_), what});
    text_ = std::move(undo_.back().text);
    undo_.pop_back();
    return true;
}

// The mirror of Undo. It does not go through Take, which would clear the redo steps that remain.
bool SceneEditor::Redo(std::string& what) {
    if (redo_.empty()) return false;
    what = redo_.back().what;
    undo_.push_back({std::move(text_), what});
    text_ = std::move(redo_.back().text);
    redo_.pop_back();
    return true;
}

// The tests run before anything is written, and each failure leaves the edits in memory.
bool SceneEditor::Save(std::string& message) {
    if (!dirty()) {
        message = "no edits to write";
        return false;
    }
    std::string disk;
    // Compares the content and not the file's time, so a file touched without a change still
    // passes. One that cannot be read counts as changed.
    if (!ReadText(file_, disk) || disk != onDisk_) {
        message = display_ + " changed on disk since the editor read it: not written (reload it first)";
        return false;
    }
    std::string error;
    // Take has checked the edits, but Undo can bring back the text as it was opened, which Open
    // reads without a check.
    if (!eng::SceneLoader(settings_).CheckText(text_, display_, error)) {
        message = "not written, the file would not load: " + FirstLine(error);
        return false;
    }
    if (!ReplaceFile(file_, text_, error)) {
        message = error;
        return false;
    }
    // Set only once the write has succeeded; the next Save compares the disk with this text.
    saved_ = onDisk_ = text_;
    message = "written to " + display_ + (generated_.empty() ? "" : "; note: " + generated_);
    return true;
}

std::vector<PaletteEntry> SceneEditor::Palette(const eng::World& world,
                                               const eng::SceneLoader& loader) const {
    std::vector<PaletteEntry> out;
    for (const eng::Entity* t : world.templates()) {
        const eng::ObjectOrigin* origin = loader.OriginOf(*t);
        // Keeps entries under the file's "templates" member and passes over parts that came in
        // through a template copy.
        if (!origin || origin->pointer.rfind("/templates/", 0) != 0 || !origin->inside.empty()) continue;
        std::string name;
        // Starts behind "/templates/", which is 11 characters long, and decodes the pointer's
        // escapes: "/templates/a~1b" gives "a/b".
        for (size_t i = 11; i < origin->pointer.size(); ++i) {
            const char c = origin->pointer[i];
            if (c == '~' && i + 1 < origin->pointer.size()) {
                name += origin->pointer[++i] == '1' ? '/' : '~';
            } else {
                name += c;
            }
        }
        // The null pointer only carries the type to look for and is never followed.
        auto has = [&](auto* none) {
            using T = std::remove_pointer_t<decltype(none)>;
            return t->GetInChildren<T>(true) != nullptr;
        };
        std::string kind = "other";
        // The first match decides, so the order matters: a template with both an upgrade gate and
        // an enemy is listed under gates.
        if (has((UpgradeGate*)nullptr))
            kind = "gates";
        else if (has((GunUpgrade*)nullptr) || has((GunData*)nullptr) || has((ShieldUpgrade*)nullptr))
            kind = "pickups";
        else if (has((Enemy_Base*)nullptr))
            kind = "enemies";
        else if (has((StaticSpawnPoint*)nullptr) || has((DynamicSpawnPoint*)nullptr))
            kind = "spawn points";
        else if (has((Trap*)nullptr) || has((Bumper*)nullptr) || has((BombTrigger*)nullptr) ||
                 has((PianoTrigger*)nullptr))
            kind = "hazards";
        else if (has((Turn*)nullptr))
            kind = "corners";
        out.push_back({name, kind});
    }
    return out;
}

// Finds the entity for a pointer such as the `made` of Duplicate or Add, once the new text is
// loaded. Parts of a template copy are passed over, so the result is the entry itself; null when
// none matches.
eng::Entity* EntityAt(const eng::World& world, const eng::SceneLoader& loader, const std::string& pointer) {
    eng::Entity* found = nullptr;
    world.Visit([&](eng::Entity& e) {
        const eng::ObjectOrigin* o = loader.OriginOf(e);
        if (o && o->inside.empty() && o->pointer == pointer) found = &e;
        return found != nullptr;
    });
    return found;
}

}  // namespace app
