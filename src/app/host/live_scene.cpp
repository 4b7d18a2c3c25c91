#include "app/host/live_scene.h"

#include <set>

#include <nlohmann/json.hpp>

#include "platform/base/file_read.h"
#include "platform/base/temp_folder.h"
#include "platform/scene/json_text.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_loader.h"

namespace app {
namespace fs = std::filesystem;

bool LiveScene::Open(const HostOptions& options, const std::string& scene, std::string& error) {
    options_ = options;
    scene_ = scene;
    recorded_.clear();
    HostOptions first = options_;
    first.files = std::make_shared<eng::FileSnapshot>();
    auto host = Start(first, error);
    if (!host) {
        // What there is to watch, so that a fix can be picked up; the error shows in the window.
        error_ = error;
        eng::ProjectSettings settings;
        std::string ignored;
        if (eng::LoadProjectSettings(options_.contentDir, settings, ignored, first.files.get()))
            Collect(settings, *first.files);
        return false;
    }
    host_ = std::move(host);
    Collect(host_->settings(), *first.files);
    return true;
}

std::unique_ptr<Host> LiveScene::Start(const HostOptions& options, std::string& error) {
    auto host = std::make_unique<Host>();
    if (!host->Init(options, error)) return nullptr;
    if (!(startWith ? startWith(*host, error) : host->StartScene(scene_, error))) return nullptr;
    host->loader().UseSnapshot(nullptr);  // scenes the game loads later are read afresh
    return host;
}

void LiveScene::Frame(double dt) {
    if (!paused) Step(dt);
}

void LiveScene::Step(double dt) {
    if (!host_) return;
    if (recorded_.size() <= kMaxReplayFrames) recorded_.push_back({dt, host_->world().input().Take()});
    host_->Frame(dt);
}

bool LiveScene::Replay(uint64_t frames, const std::string& scene) {
    if (recorded_.size() > kMaxReplayFrames) return false;
    eng::World& w = host_->world();
    for (const Recorded& r : recorded_) {
        if (w.quitRequested()) break;
        w.input().BeginFrame();
        w.input().Restore(r.input);
        host_->Frame(r.dt);
    }
    return w.time().frameCount == frames && w.sceneName() == scene;
}

uint64_t LiveScene::frameCount() const {
    return host_ ? host_->world().time().frameCount : 0;
}

LiveScene::Stamp LiveScene::StampOf(const fs::path& file) {
    Stamp s;
    std::error_code ec;
    s.time = fs::last_write_time(file, ec);
    if (ec) return s;
    s.size = fs::file_size(file, ec);
    s.exists = !ec;
    return s;
}

fs::path LiveScene::SceneFile(const eng::ProjectSettings& settings) const {
    const fs::path listed = settings.ScenePath(scene_);
    return listed.empty() ? fs::path(scene_) : listed;
}

void LiveScene::Collect(const eng::ProjectSettings& settings, eng::FileSnapshot& snapshot) {
    files_.clear();
    stamps_.clear();
    files_.push_back(settings.contentDir / "project.json");
    stamps_.push_back(StampOf(files_.back()));
    std::set<fs::path> seen;
    std::vector<fs::path> todo{SceneFile(settings)};
    while (!todo.empty()) {
        fs::path file = todo.back();
        todo.pop_back();
        std::error_code ec;
        fs::path key = fs::weakly_canonical(file, ec);
        if (!seen.insert(ec ? file : key).second) continue;
        files_.push_back(file);
        // Stamped before it is read: a change while it is read is seen at the next poll.
        stamps_.push_back(StampOf(file));
        // The loader's own read: a regular file within its limit (never a FIFO or /dev/zero).
        std::string text, reason;
        if (!snapshot.Read(file, eng::kMaxSceneBytes, text, reason)) continue;
        if (!eng::NestingError(file.string(), text).empty()) continue;
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object() || !j.contains("include") || !j["include"].is_array()) continue;
        for (const nlohmann::json& inc : j["include"]) {
            if (!inc.is_string()) continue;
            fs::path resolved;
            std::string unresolved;
            if (eng::ResolveContentPath(settings.contentDir, inc.get<std::string>(), resolved, unresolved))
                todo.push_back(resolved);
        }
    }
}

bool LiveScene::FilesChanged() {
    for (size_t i = 0; i < files_.size(); ++i)
        if (!(StampOf(files_[i]) == stamps_[i])) return true;
    return false;
}

bool LiveScene::Reload() {
    // Checked before anything is torn down: a faulty file leaves the running scene alone. The
    // check reads every file once; the new scene starts from those same bytes.
    RegisterAllTypes();
    auto snapshot = std::make_shared<eng::FileSnapshot>();
    // What is on disk now is what this attempt saw: a failure is reported once, not at every poll.
    for (size_t i = 0; i < files_.size(); ++i) stamps_[i] = StampOf(files_[i]);
    eng::ProjectSettings settings;
    std::string error;
    bool ok = eng::LoadProjectSettings(options_.contentDir, settings, error, snapshot.get());
    if (ok) Collect(settings, *snapshot);
    if (ok) {
        const fs::path file = SceneFile(settings);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            error = "unknown scene '" + scene_ + "': not in the build list and not a scene file";
            ok = false;
        } else {
            if (checkWith) {
                ok = checkWith(error);
            } else {
                eng::SceneLoader check(settings);
                check.UseSnapshot(snapshot);
                ok = check.Check(file, error);
            }
        }
    }
    HostOptions next = options_;
    next.files = snapshot;
    // The new host's temporary folder is made before the old host goes: a vanished TMPDIR is an error.
    if (std::string why; ok && next.temporarySave && !next.savePath &&
                         !eng::MakeTempFolder("squadrun-run-", next.temporaryFolder, why)) {
        error = "cannot make a temporary folder for the save file: " + why;
        ok = false;
    }
    if (!ok) {
        error_ = error;
        return false;
    }
    const uint64_t frames = frameCount();
    const std::string scene = host_ ? host_->world().sceneName() : "";
    host_.reset();  // one host at a time: they share the process's random source and save file
    host_ = Start(next, error);
    if (!host_) {
        error_ = error;
        recorded_.clear();
        std::error_code ignored;
        fs::remove_all(next.temporaryFolder, ignored);
        return false;
    }
    // The same moment of the run: the same input at the same frame times.
    if (frames == 0 || Replay(frames, scene)) {
        note_ = "back at frame " + std::to_string(frames);
    } else {
        const uint64_t reached = frameCount();
        const bool tooLong = recorded_.size() > kMaxReplayFrames;
        host_.reset();  // takes its temporary folder with it: the fresh host makes its own
        HostOptions again = next;
        again.temporaryFolder.clear();
        host_ = Start(again, error);
        recorded_.clear();
        if (!host_) {
            error_ = error;
            return false;
        }
        note_ = tooLong
                    ? "the run restarted: " + std::to_string(frames) +
                          " frames are more than a reload replays (" + std::to_string(kMaxReplayFrames) + ")"
                    : "the run restarted: replaying its input reached frame " + std::to_string(reached) +
                          " of '" + scene + "', not frame " + std::to_string(frames);
    }
    error_.clear();
    ++reloads_;
    return true;
}

}  // namespace app
