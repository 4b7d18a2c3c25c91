#pragma once
// Everything a headless or windowed run needs: the project settings, the registered types,
// the world with its services, the scene loader, the seeded random source and the save file.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/random.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"

namespace app {

struct HostOptions {
    std::filesystem::path contentDir;
    uint64_t seed = 1;
    std::optional<double> frameTime;                // real seconds per frame; default from settings
    std::optional<std::filesystem::path> savePath;  // explicit save file
    bool temporarySave = false;                     // a fresh save file removed at exit
    // With temporarySave: a fresh folder already made for it, which the host then removes at exit.
    std::filesystem::path temporaryFolder;
    // Files already read (a reload's checked bytes); null reads them from disk.
    std::shared_ptr<eng::FileSnapshot> files;
    std::optional<eng::Vec2> screen;  // the screen size the game sees; default from settings
    // A level scene started by name hands over to the stored level's scene at its first frame;
    // off, it plays as it is. A scene file given by path always plays as it is.
    bool handOver = true;
};

class Host {
  public:
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Reads the settings and prepares the world; false with a message.
    bool Init(const HostOptions& options, std::string& error);
    // Loads the first scene: a build-listed name, or a scene file path.
    bool StartScene(const std::string& sceneOrPath, std::string& error);
    // Loads a scene from text standing in for file (its includes resolve against the content
    // folder); it plays as it is. The scene's name is the file's listed name, else its stem.
    bool StartSceneText(const std::string& text, const std::string& display,
                        const std::filesystem::path& file, std::string& error);
    // One frame at the fixed real frame time (the caller feeds input first).
    void Step();
    // One frame at another real frame time (a window's).
    void Frame(double realDeltaTime);
    // "'A' handed over to the stored level's scene 'B'" when the started scene gave way to
    // another at its first frame; empty otherwise. Say it once, on standard error.
    const std::string& handOver() const { return handOver_; }

    eng::World& world() { return *world_; }
    eng::SceneLoader& loader() { return *loader_; }
    const eng::ProjectSettings& settings() const { return loader_->settings(); }
    double frameTime() const { return frameTime_; }

  private:
    std::unique_ptr<eng::World> world_;
    std::unique_ptr<eng::SceneLoader> loader_;
    eng::Random rng_;
    eng::Random* previousRng_ = nullptr;
    double frameTime_ = 1.0 / 60.0;
    std::filesystem::path tempDir_;
    std::string started_;  // the scene as started, until its first frame has run
    std::string handOver_;
    bool handOverOn_ = true;
};

// Registers the engine's and the game's component types (once per process).
void RegisterAllTypes();

// The content folder: $SQUADRUN_CONTENT, else the installed one beside the executable
// (../share/squadrun/content), else the one the build was made from.
std::filesystem::path DefaultContentDir();

}  // namespace app
