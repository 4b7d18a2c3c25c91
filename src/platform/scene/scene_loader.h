#pragma once
// Scene files: objects, templates (inline or from included files), overrides and references.
// A scene is first built into a scratch world to validate it completely, so a faulty file
// changes nothing; only then is the live scene replaced. Every fault of a file is reported at
// once (up to kMaxSceneErrors), one line each:
//   "file: /json/path: reason (line N, object 'id')"
// naming the object by its id, or by its name path ("Root/Child") when it has none, and the
// template when the fault lies inside one.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/file_read.h"
#include "platform/core/refs.h"
#include "platform/scene/project_settings.h"

namespace eng {

class World;
class TypeRegistry;

// What one scene file (with everything it includes) may ask for; beyond it loading fails.
inline constexpr int kMaxObjectDepth = 200;    // parent-child levels, template copies included
inline constexpr int kMaxTemplateDepth = 50;   // templates built from templates, one inside another
inline constexpr size_t kMaxSceneErrors = 20;  // errors reported per load
struct SceneBudget {
    size_t objects = 2'000'000;     // objects of the scene and its templates together
    size_t components = 4'000'000;  // their components
};

// Where a loaded object was written: the file and the JSON pointer of the nearest object entry
// it comes from ("/objects/3/children/1", "/templates/Gate"), and its name path below that
// entry when it is part of a template copy ("Label/Text"; empty for the entry's own object).
// Objects made while the scene runs (pooled or spawned copies) have none.
struct ObjectOrigin {
    EntityRef object;
    const std::string* file = nullptr;  // as messages name it (see DisplayName); the loader's
    std::string pointer;
    std::string inside;
};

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
    // Validates a scene given as text the same way.
    bool CheckText(const std::string& text, const std::string& displayName, std::string& error);

    // The ids of the last loaded scene's objects (for the run harness).
    const std::map<std::string, EntityRef>& ids() const { return ids_; }
    // Where the last loaded scene wrote this object; null for objects made since.
    const ObjectOrigin* OriginOf(const Entity& e) const;
    // The file behind an origin's or a message's file name.
    std::filesystem::path FileOf(const std::string& display) const;
    const ProjectSettings& settings() const { return settings_; }
    // Makes the world load its scenes through this loader (World::LoadScene).
    void Attach(World& world);
    void SetBudget(SceneBudget budget) { budget_ = budget; }
    // Reads the files through this snapshot (a reload checks and starts the same bytes); null
    // reads them afresh at each load.
    void UseSnapshot(std::shared_ptr<FileSnapshot> files) { files_ = std::move(files); }

    // A scene file as messages name it: relative to the content folder when inside it.
    std::string DisplayName(const std::filesystem::path& file) const;

  private:
    bool Load(World& world, const std::string& text, const std::string& displayName,
              const std::string& sceneName, std::string& error, bool validateOnly,
              std::shared_ptr<FileSnapshot> files = nullptr);

    ProjectSettings settings_;
    SceneBudget budget_;
    std::shared_ptr<FileSnapshot> files_;
    std::map<std::string, EntityRef> ids_;
    std::unordered_map<const Entity*, ObjectOrigin> origins_;
    std::vector<std::unique_ptr<std::string>> originFiles_;  // the files origins name, one copy each
};

}  // namespace eng
