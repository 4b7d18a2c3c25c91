#include "app/host/live_scene.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/scene/project_settings.h"
#include "platform/scene/scene_loader.h"

namespace app {
namespace fs = std::filesystem;

bool LiveScene::Open(const HostOptions& options, const std::string& scene, std::string& error) {
    options_ = options;
    scene_ = scene;
    auto host = std::make_unique<Host>();
    if (!host->Init(options_, error) || !host->StartScene(scene_, error)) {
        // What there is to watch, so that a fix can be picked up.
        eng::ProjectSettings settings;
        std::string ignored;
        if (eng::LoadProjectSettings(options_.contentDir, settings, ignored)) Collect(settings);
        return false;
    }
    host_ = std::move(host);
    Collect(host_->settings());
    return true;
}

void LiveScene::Frame(double dt) {
    if (host_ && !paused) host_->Frame(dt);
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

void LiveScene::Collect(const eng::ProjectSettings& settings) {
    files_.clear();
    files_.push_back(settings.contentDir / "project.json");
    std::set<fs::path> seen;
    std::vector<fs::path> todo{SceneFile(settings)};
    while (!todo.empty()) {
        fs::path file = todo.back();
        todo.pop_back();
        std::error_code ec;
        fs::path key = fs::weakly_canonical(file, ec);
        if (!seen.insert(ec ? file : key).second) continue;
        files_.push_back(file);
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
        if (!j.is_object() || !j.contains("include") || !j["include"].is_array()) continue;
        for (const nlohmann::json& inc : j["include"]) {
            if (!inc.is_string()) continue;
            fs::path resolved;
            std::string reason;
            if (eng::ResolveContentPath(settings.contentDir, inc.get<std::string>(), resolved, reason))
                todo.push_back(resolved);
        }
    }
    stamps_.clear();
    for (const fs::path& f : files_) stamps_.push_back(StampOf(f));
}

bool LiveScene::FilesChanged() {
    for (size_t i = 0; i < files_.size(); ++i)
        if (!(StampOf(files_[i]) == stamps_[i])) return true;
    return false;
}

bool LiveScene::Reload() {
    // Checked before anything is torn down: a faulty file leaves the running scene alone.
    RegisterAllTypes();
    eng::ProjectSettings settings;
    std::string error;
    bool ok = eng::LoadProjectSettings(options_.contentDir, settings, error);
    if (ok) Collect(settings);
    if (ok) {
        const fs::path file = SceneFile(settings);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            error = "unknown scene '" + scene_ + "': not in the build list and not a scene file";
            ok = false;
        } else {
            ok = eng::SceneLoader(settings).Check(file, error);
        }
    }
    if (!ok) {
        error_ = error;
        return false;
    }
    const uint64_t frames = frameCount();
    host_.reset();  // one host at a time: they share the process's random source and save file
    auto host = std::make_unique<Host>();
    if (!host->Init(options_, error) || !host->StartScene(scene_, error)) {
        error_ = error;
        return false;
    }
    host_ = std::move(host);
    // The same moment of the run, at the fixed frame time, with no input.
    while (host_->world().time().frameCount < frames && !host_->world().quitRequested()) {
        host_->world().input().BeginFrame();
        host_->Step();
    }
    error_.clear();
    ++reloads_;
    return true;
}

}  // namespace app
