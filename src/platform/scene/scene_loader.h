#pragma once
// Scene files: objects, templates (inline or from included files), overrides and references.
// A scene is first built into a scratch world to validate it completely, so a faulty file
// changes nothing; only then is the live scene replaced. Every fault is reported as
// "file: /json/path: reason".
#include <filesystem>
#include <map>
#include <string>

#include "platform/core/refs.h"
#include "platform/scene/project_settings.h"

namespace eng {

class World;
class TypeRegistry;

class SceneLoader {
  public:
    explicit SceneLoader(ProjectSettings settings);

    // A build-listed scene by name. Unknown names are an error and keep the current scene.
    bool LoadScene(World& world, const std::string& name, std::string& error);
    // A scene file by path; sceneName is what the world reports as the scene's name.
    bool LoadFile(World& world, const std::filesystem::path& file, const std::string& sceneName,
                  std::string& error);
    // A scene given as text (tests, fuzzing); includes resolve against the content folder.
    bool LoadText(World& world, const std::string& text, const std::string& displayName,
                  const std::string& sceneName, std::string& error);
    // Validates a file without touching any live world.
    bool Check(const std::filesystem::path& file, std::string& error);

    // The ids of the last loaded scene's objects (for the run harness).
    const std::map<std::string, EntityRef>& ids() const { return ids_; }
    const ProjectSettings& settings() const { return settings_; }
    // Makes the world load its scenes through this loader (World::LoadScene).
    void Attach(World& world);

  private:
    bool Load(World& world, const std::string& text, const std::string& displayName,
              const std::string& sceneName, std::string& error, bool validateOnly);

    ProjectSettings settings_;
    std::map<std::string, EntityRef> ids_;
};

}  // namespace eng
