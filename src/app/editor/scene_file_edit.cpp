/*
 * Turns an edit of a loaded object into a small change of the scene file's text. PlaceOf finds
 * where the object is written; EditFieldText and EditPoseText take that place, parse the text into
 * spans and set the new value there. Spans describe the text they were parsed from, so once a
 * member is set the text has to be parsed again before the next change. ReplaceFile puts a
 * finished text on disk. Failures come back as false with a reason.
 */
#include "app/editor/scene_file_edit.h"

#include <cmath>
#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/editor/json_spans.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace app {
namespace fs = std::filesystem;

bool PlaceOf(const eng::SceneLoader& loader, const std::string& fileDisplay, const eng::Entity& e,
             EntryPlace& out, std::string& reason) {
    const eng::ObjectOrigin* origin = loader.OriginOf(e);
    if (!origin) {
        reason = "'" + e.name() +
                 "' was made while the scene ran (a pooled or spawned copy), not by the scene file: edit the "
                 "template it is copied from";
        return false;
    }
    if (*origin->file != fileDisplay) {
        reason = "'" + e.name() + "' is written in " + *origin->file + " (" + origin->pointer + "), not in " +
                 fileDisplay;
        return false;
    }
    if (!origin->inside.empty()) {
        // An override names its object by names from the copy's root: the first of a name wins.
        const eng::Entity* root = e.parent();
        // Climbs from e to the copy's root: the parent is one step, and each slash in the path is
        // one more. For "Body/Lamp" that goes from Lamp to Body to the root. Looking the path up
        // again from there must give e itself, or an override would land on another object.
        for (char c : origin->inside)
            if (c == '/' && root) root = root->parent();
        if (!root || root->FindChild(origin->inside) != &e) {
            reason = "'" + origin->inside + "' shares its name with a sibling inside the template copy at " +
                     origin->pointer + ": an override cannot tell them apart (rename one in the template)";
            return false;
        }
    }
    out.pointer = origin->pointer;
    out.inside = origin->inside;
    return true;
}

namespace {

// Parses text into root and finds the entry of place in it. entry points into root's tree, so root
// must outlive it and stay unchanged while it is used.
bool EntryAt(const std::string& text, const EntryPlace& place, Span& root, const Span*& entry,
             std::string& reason) {
    if (!ParseSpans(text, root) || root.kind != Span::Kind::Object) {
        reason = "the scene file is not valid JSON as it stands";
        return false;
    }
    entry = SpanAt(root, place.pointer);
    if (!entry || entry->kind != Span::Kind::Object) {
        reason = "the scene file has no object at " + place.pointer + " any more";
        return false;
    }
    return true;
}

}  // namespace

bool EditFieldText(std::string& text, const EntryPlace& place, const eng::Entity& entity,
                   const eng::Component& component, const std::string& field, const eng::Json& value,
                   std::string& reason) {
    Span root;
    const Span* node = nullptr;
    if (!EntryAt(text, place, root, node, reason)) return false;
    const std::string type = component.type().name;
    if (place.inside.empty()) {
        // The object's own entry for this component: the same place among those of its type.
        size_t nth = 0;
        for (const auto& c : entity.components()) {
            if (c.get() == &component) break;
            if (c->type().name == type) ++nth;
        }
        // For the second component of a type nth is 1: the first match fails the test and lowers
        // it to 0, and the second is taken. The type is compared first, so entries of other types
        // do not use up the count.
        if (const Span* list = node->Member("components"); list && list->kind == Span::Kind::Array)
            for (const Span& c : list->values)
                if (c.kind == Span::Kind::Object && c.Text("type") == type && nth-- == 0) {
                    SetMember(text, c, field, HandWritten(value));
                    return true;
                }
        // A component that the entry does not list can still come from its template, so a template
        // copy goes on to the override below.
        if (!node->Member("template")) {
            reason = "the scene file gives '" + entity.name() + "' no " + type + " component";
            return false;
        }
    }
    // For example, field range of a Light on Body/Lamp gives "Body/Lamp/Light.range", and on the
    // entry's own object "Light.range".
    const std::string key = (place.inside.empty() ? "" : place.inside + "/") + type + "." + field;
    // Adding to an existing override object keeps its other keys; otherwise the member is written
    // with this single key.
    if (const Span* override = node->Member("override"); override && override->kind == Span::Kind::Object)
        SetMember(text, *override, key, HandWritten(value));
    else
        SetMember(text, *node, "override", "{" + Quote(key) + ": " + HandWritten(value) + "}");
    return true;
}

bool EditPoseText(std::string& text, const EntryPlace& place, const std::string& name, eng::Vec3 position,
                  eng::Vec3 euler, std::string& reason) {
    if (!place.inside.empty()) {
        reason = "'" + name + "' is part of a template copy: the file can move the copy, not its parts";
        return false;
    }
    auto triple = [](eng::Vec3 v) {
        eng::Json j = eng::Json::array();
        for (float f : {v.x, v.y, v.z}) {
            // Whole numbers print as such; the rest keep what single precision holds.
            const double d = static_cast<double>(f);
            if (d == static_cast<double>(static_cast<long long>(d)) && std::abs(d) < 1e9)
                j.push_back(static_cast<long long>(d));
            else
                j.push_back(d);
        }
        return HandWritten(j);
    };
    Span root;
    const Span* node = nullptr;
    if (!EntryAt(text, place, root, node, reason)) return false;
    SetMember(text, *node, "position", triple(position));
    // A rotation is written only where there is one to say; the text moved, so it is read again.
    if (!EntryAt(text, place, root, node, reason)) return false;
    // Zero angles still have to replace a rotation that is already written, or the old one would
    // stay in force.
    if (euler != eng::Vec3(0) || node->Member("rotation")) SetMember(text, *node, "rotation", triple(euler));
    return true;
}

bool ReplaceFile(const fs::path& file, const std::string& text, std::string& reason) {
    const fs::path temp = file.string() + ".writing";
    {
        // Binary mode writes the line endings exactly as they stand in text.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // A failed open or write leaves the stream in a failed state, so this one check covers
        // both.
        if (!out.flush()) {
            reason = temp.string() + ": cannot write the file";
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    // The stream's scope has ended, so the temporary file is closed before it is renamed.
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        // The message is taken first because the remove below overwrites ec.
        reason = file.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace app
