#pragma once
// Pictures of the window through `squadrun shot`: a fixture that renders a frame offscreen and runs
// the same scene in this process to say where things are, and the shot's report line.
#include <gtest/gtest.h>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/harness/input_script.h"
#include "app/host/host.h"
#include "app/play/autopilot.h"
#include "app/play/play_session.h"
#include "picture.h"
#include "platform/core/world.h"
#include "platform/persist/save_file.h"
#include "platform/ui/ui_geometry.h"

namespace shot_test {

namespace fs = std::filesystem;

using shot_picture::Picture;

class ShotFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();
        dir_ = fs::temp_directory_path() / ("squadrun-shot-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Renders frame `frames` of the scene with the input script; false with the output.
    bool Shoot(const std::string& scene, uint64_t frames, const std::string& script, Picture& pic,
               eng::Vec2 size, bool autopilot = false, std::string* report = nullptr,
               const std::string& extra = "") {
        fs::path input = dir_ / "input.json", out = dir_ / "shot.png";
        std::ofstream(input) << script;
        // The GL driver (Mesa, loaded and unloaded by SDL) keeps allocations of its own to the end,
        // which the sanitizer build's leak checker would report as the executable's.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string env = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
        std::string cmd = env + std::string(SQUADRUN_EXE) + " shot \"" + scene + "\" --frames " +
                          std::to_string(frames) + " --size " + std::to_string(int(size.x)) + "x" +
                          std::to_string(int(size.y)) + " --input " + input.string() + " --out " +
                          out.string() + (autopilot ? " --autopilot" : "") + " " + extra + " 2>&1";
        std::string output;
        int status = shot_picture::RunCommand(cmd, output);
        EXPECT_EQ(status, 0) << output;
        if (report) *report = output;
        bool read = pic.Load(out);
        EXPECT_TRUE(read) << "no picture: " << output;
        if (!read) return false;
        EXPECT_EQ(pic.width, int(size.x));
        EXPECT_EQ(pic.height, int(size.y));
        return status == 0;
    }

    // The same run in this process: what the engine says is on screen at that frame.
    // Runs up to `frames` frames, or until `until` holds after one (`frames` then says which);
    // `storeLevel` stores that level as the one to play first.
    std::unique_ptr<app::Host> Engine(const std::string& scene, uint64_t& frames, const std::string& script,
                                      eng::Vec2 size, bool autopilot,
                                      const std::function<bool(eng::World&)>& until, int storeLevel = 0) {
        auto host = std::make_unique<app::Host>();
        app::HostOptions o;
        o.contentDir = app::DefaultContentDir();
        o.temporarySave = true;
        o.screen = size;
        std::string error;
        EXPECT_TRUE(host->Init(o, error)) << error;
        if (storeLevel) {
            EXPECT_TRUE(app::StoreLevel(storeLevel, host->settings(), error)) << error;
        }
        EXPECT_TRUE(host->StartScene(scene, error)) << error;
        app::InputScript input;
        EXPECT_TRUE(input.Load(script, "input.json", error)) << error;
        std::optional<app::Autopilot> pilot;
        if (autopilot) pilot.emplace(o.seed);
        for (uint64_t f = 1; f <= frames; ++f) {
            host->world().input().BeginFrame();
            EXPECT_TRUE(input.Apply(f, host->world(), host->loader().ids(), error)) << error;
            if (pilot) pilot->Drive(host->world());  // after the script, as `shot` does
            host->Step();
            if (until && until(host->world())) {
                frames = f;
                break;
            }
        }
        return host;
    }
    std::unique_ptr<app::Host> Engine(const std::string& scene, uint64_t frames, const std::string& script,
                                      eng::Vec2 size, bool autopilot = false, int storeLevel = 0) {
        return Engine(scene, frames, script, size, autopilot, {}, storeLevel);
    }

    // A save file in the test's folder holding `level` as the level to play.
    std::string SaveWithLevel(int level) {
        fs::path file = dir_ / ("level-" + std::to_string(level) + "-" + std::to_string(saves_++) + ".db");
        eng::SaveFile save(file);
        EXPECT_TRUE(save.Save("profile.txt?tag=CURRENT_LEVEL", level));
        return file.string();
    }

    fs::path dir_;
    int saves_ = 0;
};

// The shot's report line: where the game sits in the picture and what its bubbles say.
struct ShotReport {
    eng::Vec2 viewOrigin{0}, viewSize{0};
    struct Bubble {
        std::string text;
        eng::Vec2 at;
        float radius = 0;
    };
    std::vector<Bubble> bubbles;
    struct Popup {
        std::string text;
        eng::Vec2 at;
        float alpha = 0;
    };
    std::vector<Popup> popups;
    std::optional<eng::Vec2> hand;
    std::vector<eng::Rect> labels;
};

inline ShotReport ParseReport(const std::string& output) {
    ShotReport r;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"shot\"") == std::string::npos) continue;
        nlohmann::json j = nlohmann::json::parse(line);
        r.viewOrigin = {j["view"][0].get<float>(), j["view"][1].get<float>()};
        r.viewSize = {j["view"][2].get<float>(), j["view"][3].get<float>()};
        for (const auto& b : j["bubbles"])
            r.bubbles.push_back({b["text"].get<std::string>(),
                                 {b["at"][0].get<float>(), b["at"][1].get<float>()},
                                 b["radius"].get<float>()});
        for (const auto& p : j["popups"])
            r.popups.push_back({p["text"].get<std::string>(),
                                {p["at"][0].get<float>(), p["at"][1].get<float>()},
                                p["alpha"].get<float>()});
        if (j.contains("hand")) r.hand = eng::Vec2(j["hand"][0].get<float>(), j["hand"][1].get<float>());
        for (const auto& l : j["labels"])
            r.labels.push_back({l[0].get<float>(), l[1].get<float>(), l[2].get<float>(), l[3].get<float>()});
    }
    return r;
}

}  // namespace shot_test
