#pragma once
// A scene kept live while its files are edited: the headless core of `squadrun view`. It
// watches the scene file, the files it includes (and theirs) and the project settings by
// modification time, and reloads on a change or on request. A reload that fails keeps the last
// good scene running and holds the error to show; a good one restarts the scene and replays the
// input and frame times recorded since it opened, back to the frame it had, paused or running as
// it was; where the replay cannot get there, the run restarts from its first frame and says so.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/host/host.h"
#include "platform/base/file_read.h"

namespace app {

class LiveScene {
  public:
    // Loads the scene (a build-listed name or a scene file); false with a message.
    bool Open(const HostOptions& options, const std::string& scene, std::string& error);

    // One frame of the scene at that real frame time, unless paused (the caller feeds input,
    // which is recorded with the frame time for a reload to replay).
    void Frame(double realDeltaTime);
    // One frame even while paused (a step).
    void Step(double realDeltaTime);
    // Frames the current scene has run.
    uint64_t frameCount() const;

    // True when a watched file changed since the last load or load attempt.
    bool FilesChanged();
    // Reloads now. True when the new scene runs; false keeps the last good one (see error()).
    bool Reload();

    // False until a load has worked (a scene that fails from the start is watched for a fix).
    bool hasScene() const { return host_ != nullptr; }
    bool paused = false;
    // The last reload's failure (or the first load's), or empty.
    const std::string& error() const { return error_; }
    // How the last good reload came back: "back at frame N" or why the run restarted.
    const std::string& reloadNote() const { return note_; }
    // Set, these stand in for loading the scene by name: check a text and start a host on it
    // (the editor's text under edit).
    std::function<bool(std::string& error)> checkWith;
    std::function<bool(Host& host, std::string& error)> startWith;
    // Reloads replay at most this many frames; a longer run restarts instead.
    static constexpr size_t kMaxReplayFrames = 7200;
    Host& host() { return *host_; }
    eng::World& world() { return host_->world(); }
    const std::vector<std::filesystem::path>& files() const { return files_; }
    // The scene's own file.
    std::filesystem::path sceneFile() const {
        return files_.size() > 1 ? files_[1] : std::filesystem::path();
    }
    // Good reloads so far.
    uint64_t reloads() const { return reloads_; }

  private:
    struct Stamp {
        std::filesystem::file_time_type time;
        uintmax_t size = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const std::filesystem::path& file);
    // The scene's file: its listed file, or the path given.
    std::filesystem::path SceneFile(const eng::ProjectSettings& settings) const;
    // Project settings, the scene file and every include, as far as they can be read.
    void Collect(const eng::ProjectSettings& settings, eng::FileSnapshot& snapshot);

    HostOptions options_;
    std::string scene_;
    std::unique_ptr<Host> host_;
    std::vector<std::filesystem::path> files_;
    std::vector<Stamp> stamps_;
    // A fresh host on the scene; null with a message.
    std::unique_ptr<Host> Start(const HostOptions& options, std::string& error);
    // Replays the recording into host_; true when it reached the frame and scene it had.
    bool Replay(uint64_t frames, const std::string& scene);

    struct Recorded {
        double dt;
        eng::Input::Snapshot input;
    };
    std::string error_;
    std::string note_;
    uint64_t reloads_ = 0;
    std::vector<Recorded> recorded_;
};

}  // namespace app
