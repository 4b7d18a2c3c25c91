#pragma once
// The project settings file (content/project.json): the build list of scenes, the start
// scene, layer and tag names, the layer pairs that do not interact, the headless screen
// size and the fixed real frame time.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/types.h"

namespace eng {

class World;
class FileSnapshot;

struct ProjectSettings {
    std::filesystem::path contentDir;
    std::vector<std::pair<std::string, std::string>> scenes;  // name -> path relative to content, file order
    std::string startScene;
    std::vector<std::string> layers = std::vector<std::string>(32);
    std::vector<std::pair<std::string, std::string>> noInteraction;
    std::vector<std::string> tags{"Untagged"};
    Vec2 screen{1080, 1920};
    double frameTime = 1.0 / 60.0;

    // The scene file of a build-listed name, or empty when the name is not listed.
    std::filesystem::path ScenePath(const std::string& name) const;
    std::vector<std::string> SceneNames() const;
    // Copies names, screen size and build list into a world.
    void ApplyTo(World& world) const;
};

// Reads content/project.json (through files when given); false with "file: /json/path: reason".
bool LoadProjectSettings(const std::filesystem::path& contentDir, ProjectSettings& out, std::string& error,
                         FileSnapshot* files = nullptr);
// The same from text already read; displayName is the file as messages name it.
bool ParseProjectSettings(const std::string& text, const std::filesystem::path& contentDir,
                          const std::string& displayName, ProjectSettings& out, std::string& error);

// Resolves a path written in a content file against the content folder; refuses absolute
// paths, paths that leave the folder and paths a symbolic link leads out of it.
bool ResolveContentPath(const std::filesystem::path& contentDir, const std::string& written,
                        std::filesystem::path& out, std::string& reason);

// The reason of a JSON library message, without its "[json.exception...]" prefix.
std::string JsonReason(const std::string& what);

// "file: line L, column C: reason" for a JSON syntax error at a byte offset of text.
std::string JsonSyntaxError(const std::string& file, const std::string& text, size_t byte,
                            const std::string& what);

}  // namespace eng
