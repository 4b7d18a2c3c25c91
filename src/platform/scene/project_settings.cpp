/*
 * Turns project.json into a ProjectSettings and copies the result into a world. Loading reads the
 * file with a size limit, checks its nesting, parses it and reads the settings into a local
 * object. Checks that span several settings come last, and the caller's object is replaced only
 * when they pass. A failure returns false with one message that names the file. Scene paths go
 * through ResolveContentPath when the list is read and again when ScenePath looks one up.
 */
#include "platform/scene/project_settings.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/file_read.h"
#include "platform/core/field_traits.h"
#include "platform/core/world.h"
#include "platform/scene/json_text.h"

namespace eng {
namespace fs = std::filesystem;

// Names are compared exactly and the first match decides. The path is resolved on each call, so a
// listed scene also gives an empty path when its file path no longer resolves, for example after a
// folder on the way became a link leading outside.
fs::path ProjectSettings::ScenePath(const std::string& name) const {
    for (const auto& [n, p] : scenes)
        if (n == name) {
            fs::path out;
            std::string reason;
            return ResolveContentPath(contentDir, p, out, reason) ? out : fs::path();
        }
    return {};
}

std::vector<std::string> ProjectSettings::SceneNames() const {
    std::vector<std::string> names;
    for (const auto& s : scenes) names.push_back(s.first);
    return names;
}

void ProjectSettings::ApplyTo(World& world) const {
    world.layerNames = layers;
    world.tagNames = tags;
    world.noInteraction = noInteraction;
    // Raised on each call, even when the names are unchanged, so code that remembers the number
    // can tell the layer settings were set again.
    ++world.layerSettingsVersion;
    world.SetScreenSize(screen);
    world.SetBuildList(SceneNames());
}

bool ResolveContentPath(const fs::path& contentDir, const std::string& written, fs::path& out,
                        std::string& reason) {
    fs::path rel(written);
    if (written.empty()) {
        reason = "empty path";
        return false;
    }
    if (rel.is_absolute()) {
        reason = "path '" + written + "' must be relative to the content folder";
        return false;
    }
    // Normalising works on the text alone: "a/../b.json" becomes "b.json" and is accepted, while
    // "a/../../b.json" becomes "../b.json" and is refused for its first part.
    fs::path normal = rel.lexically_normal();
    if (!normal.empty() && *normal.begin() == "..") {
        reason = "path '" + written + "' leaves the content folder";
        return false;
    }
    // Set before the link check, so out can hold a path even when the result is false. Callers
    // must go by the result, as ScenePath does.
    out = contentDir / normal;
    // The text stays inside; a symbolic link on the way may still lead out, so the real path is checked.
    std::error_code ec, ec2;
    // weakly_canonical follows links in the part of the path that exists and keeps the rest, so a
    // file that is not there yet can still be resolved. The root is resolved too, since the
    // content folder may itself be reached through a link.
    const fs::path root = fs::weakly_canonical(contentDir, ec);
    const fs::path real = fs::weakly_canonical(out, ec2);
    if (!ec && !ec2) {
        const fs::path inside = real.lexically_relative(root);
        if (inside.empty() || *inside.begin() == "..") {
            reason = "path '" + written + "' leads out of the content folder through a symbolic link";
            return false;
        }
    }
    return true;
}

std::string JsonReason(const std::string& what) {
    // Searching back from position 0 tests only the start of the text.
    // "[json.exception.out_of_range.406] number overflow" gives "number overflow"; a message
    // without the prefix comes back unchanged.
    if (what.rfind("[json.exception.", 0) == 0)
        if (size_t close = what.find("] "); close != std::string::npos) return what.substr(close + 2);
    return what;
}

std::string JsonSyntaxError(const std::string& file, const std::string& text, size_t byte,
                            const std::string& what) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    // nlohmann's message starts with its own prefix; keep only the reason.
    std::string reason = what;
    if (size_t p = reason.find("syntax error"); p != std::string::npos) reason = reason.substr(p);
    return file + ": line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + reason;
}

namespace {

// Returns false so that a reader can set the message and leave in one statement. An empty path
// means the root and is shown as "/".
bool Fail(std::string& error, const std::string& file, const std::string& path, const std::string& reason) {
    error = file + ": " + (path.empty() ? "/" : path) + ": " + reason;
    return false;
}

bool ReadNames(const Json& v, const std::string& file, const std::string& path, std::vector<std::string>& out,
               std::string& error) {
    if (!v.is_array()) return Fail(error, file, path, "expected a list of names, got " + JsonKind(v));
    // Drops what out held, so the default "Untagged" tag goes too and the caller puts it back. A
    // failure part way leaves the names read so far in out.
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_string())
            return Fail(error, file, path + "/" + std::to_string(i),
                        "expected a name, got " + JsonKind(v[i]));
        out.push_back(v[i].get<std::string>());
    }
    return true;
}

}  // namespace

bool LoadProjectSettings(const fs::path& contentDir, ProjectSettings& out, std::string& error,
                         FileSnapshot* files) {
    fs::path file = contentDir / "project.json";
    std::string name = file.string();
    std::string text, reason;
    // Both ways apply the same size limit and give the cause in reason.
    if (!(files ? files->Read(file, kMaxSettingsBytes, text, reason)
                : ReadRegularFile(file, kMaxSettingsBytes, text, reason))) {
        error = name + ": cannot read the project settings: " + reason;
        return false;
    }
    return ParseProjectSettings(text, contentDir, name, out, error);
}

bool ParseProjectSettings(const std::string& text, const fs::path& contentDir, const std::string& name,
                          ProjectSettings& out, std::string& error) {
    if (std::string deep = NestingError(name, text); !deep.empty()) {
        error = deep;
        return false;
    }
    Json root;
    try {
        root = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The library counts bytes from 1, JsonSyntaxError from 0, so byte 5 becomes offset 4.
        // Zero is kept, because subtracting from it would wrap to a huge offset.
        error = JsonSyntaxError(name, text, e.byte == 0 ? 0 : e.byte - 1, e.what());
        return false;
    } catch (const Json::exception& e) {  // e.g. a number too large for any type
        error = name + ": " + JsonReason(e.what());
        return false;
    }
    if (!root.is_object()) return Fail(error, name, "", "expected an object, got " + JsonKind(root));

    // Starts from the defaults, so a key left out of the file gives its default and not what out
    // held before: without "screen" the size is 1080 by 1920.
    ProjectSettings s;
    s.contentDir = contentDir;
    for (auto it = root.begin(); it != root.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        std::string path = "/" + key;
        if (key == "scenes") {
            if (!v.is_object())
                return Fail(error, name, path,
                            "expected an object of scene name to file, got " + JsonKind(v));
            for (auto sc = v.begin(); sc != v.end(); ++sc) {
                if (!sc.value().is_string())
                    return Fail(error, name, path + "/" + sc.key(),
                                "expected a file path, got " + JsonKind(sc.value()));
                // Needed only for the check; the path is stored as written and ScenePath resolves
                // it later.
                fs::path resolved;
                std::string reason;
                if (!ResolveContentPath(contentDir, sc.value().get<std::string>(), resolved, reason))
                    return Fail(error, name, path + "/" + sc.key(), reason);
                s.scenes.emplace_back(sc.key(), sc.value().get<std::string>());
            }
        } else if (key == "startScene") {
            if (!v.is_string()) return Fail(error, name, path, "expected a scene name, got " + JsonKind(v));
            s.startScene = v.get<std::string>();
        } else if (key == "layers") {
            std::vector<std::string> layers;
            if (!ReadNames(v, name, path, layers, error)) return false;
            if (layers.size() > 32) return Fail(error, name, path, "at most 32 layers");
            // Empty names may repeat, since they stand for unnamed slots; only real names must
            // differ.
            for (size_t i = 0; i < layers.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    if (!layers[i].empty() && layers[i] == layers[j])
                        return Fail(error, name, path + "/" + std::to_string(i),
                                    "duplicate layer '" + layers[i] + "'");
            // Filled up to 32 slots, with each name at its place in the list: ["Default", "",
            // "Water"] puts Water in slot 2 and leaves 3 to 31 unnamed.
            layers.resize(32);
            s.layers = layers;
        } else if (key == "noInteraction") {
            if (!v.is_array())
                return Fail(error, name, path, "expected a list of layer pairs, got " + JsonKind(v));
            for (size_t i = 0; i < v.size(); ++i) {
                const Json& pair = v[i];
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
                    return Fail(error, name, path + "/" + std::to_string(i),
                                "expected a pair of layer names");
                s.noInteraction.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
            }
        } else if (key == "tags") {
            if (!ReadNames(v, name, path, s.tags, error)) return false;
            // "Untagged" must come first: ["Enemy"] becomes ["Untagged", "Enemy"], and an empty
            // list becomes "Untagged" alone.
            if (s.tags.empty() || s.tags[0] != "Untagged") s.tags.insert(s.tags.begin(), "Untagged");
        } else if (key == "screen") {
            Vec2 screen;
            NullReadContext ctx;
            // The status path is relative to the value, so it is appended to "/screen" for the
            // message.
            if (ReadStatus st = FieldTraits<Vec2>::Read(screen, v, ctx))
                return Fail(error, name, path + st->path, st->reason);
            if (screen.x < 1 || screen.y < 1 || screen.x > 16384 || screen.y > 16384)
                return Fail(error, name, path, "screen size must be between 1 and 16384 pixels");
            s.screen = screen;
        } else if (key == "frameTime") {
            if (!v.is_number() || v.get<double>() <= 0 || v.get<double>() > 1)
                return Fail(error, name, path, "expected a frame time in seconds (0 < t <= 1)");
            s.frameTime = v.get<double>();
        } else {
            return Fail(error, name, path, "unknown setting '" + key + "'");
        }
    }
    // Pairs must name layers that exist.
    for (size_t i = 0; i < s.noInteraction.size(); ++i)
        for (const std::string* l : {&s.noInteraction[i].first, &s.noInteraction[i].second}) {
            // Checked after the loop because a pair may be read before "layers" is.
            bool known = false;
            // Unnamed slots hold "", so without the empty test a pair naming "" would count as
            // known. When the file gives no layers, any pair is refused.
            for (const auto& n : s.layers) known |= !l->empty() && n == *l;
            if (!known)
                return Fail(error, name, "/noInteraction/" + std::to_string(i), "unknown layer '" + *l + "'");
        }
    // Needs the complete scene list, so it waits until after the loop too. Leaving the start scene
    // out or empty is accepted.
    if (!s.startScene.empty() && s.ScenePath(s.startScene).empty())
        return Fail(error, name, "/startScene", "scene '" + s.startScene + "' is not in the build list");
    out = std::move(s);
    return true;
}

}  // namespace eng
