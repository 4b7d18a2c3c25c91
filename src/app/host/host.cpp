/*
 * Sets up one run of the game and drives it frame by frame. Init loads the settings, chooses the
 * save file, installs the seeded random source and builds the world and loader; a start method
 * then loads the first scene and Frame advances it. Init must succeed before a scene is started or
 * a frame run, since those use the world and loader untested. The save path and random source are
 * set process-wide, so hosts alive together would share them.
 */
#include "app/host/host.h"

#include <unistd.h>
#include <cstdlib>

#include "app/host/demo_components.h"
#include "game_types.h"
#include "platform/base/temp_folder.h"
#include "platform/engine_types.h"
#include "platform/persist/default_save.h"
#include "platform/persist/save_location.h"

namespace app {
namespace fs = std::filesystem;

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::RegisterEngineTypes(eng::Types());
    game::RegisterGameTypes(eng::Types());
    RegisterDemoTypes(eng::Types());
}

fs::path DefaultContentDir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("SQUADRUN_CONTENT"); env && *env) return env;
    // An installed or moved game carries its content beside it: <prefix>/bin/squadrun finds
    // <prefix>/share/squadrun/content. The source tree's folder serves the build folders.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = exe.parent_path().parent_path() / "share" / "squadrun" / "content";
        // Looks for project.json, not just the folder, before choosing the installed content.
        if (fs::is_regular_file(installed / "project.json", ec)) return installed;
    }
    return SQUADRUN_CONTENT_DIR;
}

Host::Host() = default;

Host::~Host() {
    // The world is emptied and freed while rng_ is still the installed source. The earlier source
    // then goes back, because rng_ dies with this host, and the temporary save folder is removed
    // last.
    if (world_) world_->Clear();
    world_.reset();
    eng::SetRng(previousRng_);
    if (!tempDir_.empty()) {
        std::error_code ec;
        fs::remove_all(tempDir_, ec);
    }
}

bool Host::Init(const HostOptions& options, std::string& error) {
    RegisterAllTypes();
    eng::ProjectSettings settings;
    if (!eng::LoadProjectSettings(options.contentDir, settings, error, options.files.get())) return false;
    frameTime_ = options.frameTime.value_or(settings.frameTime);
    if (options.screen) settings.screen = *options.screen;
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(frameTime_ > 0 && frameTime_ <= 1)) {
        error = "the frame time must be above 0 and at most 1 second";
        return false;
    }

    // An explicit path wins over temporarySave.
    if (options.savePath) {
        eng::SetDefaultSavePath(*options.savePath);
    } else if (options.temporarySave) {
        if (!options.temporaryFolder.empty()) {
            // From here the destructor removes this folder; if Init fails earlier, it stays the
            // caller's to remove.
            tempDir_ = options.temporaryFolder;
        } else if (std::string why; !eng::MakeTempFolder("squadrun-run-", tempDir_, why)) {
            error = "cannot make a temporary folder for the save file: " + why;
            return false;
        }
        eng::SetDefaultSavePath(tempDir_ / "save.db");
    } else {
        eng::SetDefaultSavePath(eng::ResolveSavePath(std::nullopt, eng::SystemEnvironment()));
    }

    handOverOn_ = options.handOver;
    rng_.Seed(options.seed);
    previousRng_ = eng::SetRng(&rng_);
    world_ = std::make_unique<eng::World>();
    // The settings move into the loader here, so later code reads them through
    // loader_->settings().
    loader_ = std::make_unique<eng::SceneLoader>(std::move(settings));
    loader_->UseSnapshot(options.files);
    loader_->Attach(*world_);
    eng::InstallEngineSystems(*world_);
    return true;
}

bool Host::StartScene(const std::string& sceneOrPath, std::string& error) {
    const eng::ProjectSettings& s = loader_->settings();
    handOver_.clear();
    started_.clear();
    // A listed name is tried first and wins over a file of the same name.
    if (!s.ScenePath(sceneOrPath).empty()) {
        world_->SetKeepStartScene(!handOverOn_);
        if (!loader_->LoadScene(*world_, sceneOrPath, error)) return false;
        started_ = world_->sceneName();
        return true;
    }
    std::error_code ec;
    fs::path file(sceneOrPath);
    if (fs::is_regular_file(file, ec)) {
        // A listed file keeps its listed name, so that level logic sees the same scene name.
        std::string name = file.stem().string();
        for (const auto& [n, p] : s.scenes)
            if (fs::equivalent(s.contentDir / p, file, ec)) name = n;
        world_->SetKeepStartScene(true);  // a designer's copy of a level plays as it is
        if (!loader_->LoadFile(*world_, file, name, error)) return false;
        started_ = world_->sceneName();
        return true;
    }
    error = "unknown scene '" + sceneOrPath + "': not in the build list of " +
            (s.contentDir / "project.json").string() + " and not a scene file";
    return false;
}

bool Host::StartSceneText(const std::string& text, const std::string& display, const fs::path& file,
                          std::string& error) {
    const eng::ProjectSettings& s = loader_->settings();
    handOver_.clear();
    started_.clear();
    std::string name = file.stem().string();
    std::error_code ec;
    // The file serves only to find the name here; one not yet on disk matches nothing and keeps
    // its stem.
    for (const auto& [n, p] : s.scenes)
        if (fs::equivalent(s.contentDir / p, file, ec)) name = n;
    world_->SetKeepStartScene(true);
    if (!loader_->LoadText(*world_, text, display, name, error)) return false;
    started_ = world_->sceneName();
    return true;
}

void Host::Step() {
    Frame(frameTime_);
}

void Host::Frame(double dt) {
    world_->Frame(dt);
    // Just the first frame after a start is compared; clearing started_ below keeps later scene
    // changes from being taken for a hand-over.
    if (started_.empty()) return;
    if (world_->sceneName() != started_)
        handOver_ =
            "'" + started_ + "' handed over to the stored level's scene '" + world_->sceneName() + "'";
    started_.clear();
}

}  // namespace app
