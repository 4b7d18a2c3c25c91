#pragma once
// Plays the test track ("Test Track 1") through the run harness with an input script and collects the
// JSON lines: the watched values by frame, the log lines and changes of scene in order, the end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/run_command.h"
#include "app/host/host.h"

namespace runner_harness {

using Json = nlohmann::json;

constexpr const char* kRig = "Rig:position";
// Watches the runner's scenes have in common.
constexpr const char* kTimeScale = "time:timeScale";
constexpr const char* kMenu = "UI/MenuPage:active";
constexpr const char* kHud = "UI/HUDPage:active";
constexpr const char* kPause = "UI/PausePage:active";
constexpr const char* kWin = "UI/WinPage:active";
constexpr const char* kLose = "UI/LosePage:active";
constexpr const char* kStarted = "gm:GameManager.gameStarted";
constexpr const char* kSquad = "data:GameData.allPlayers.count";

// One harness run: the watched values by frame, and the other lines in order.
struct Outcome {
    std::map<int, Json> watch;
    std::vector<Json> logs;
    std::vector<Json> scenes;
    Json end;

    const Json& At(int frame, const std::string& key) const { return watch.at(frame).at(key); }
    float X(int frame) const { return At(frame, kRig)[0].get<float>(); }
    float Z(int frame) const { return At(frame, kRig)[2].get<float>(); }
    // The first frame whose watched key equals value, or 0.
    int FirstFrame(const std::string& key, const Json& value) const {
        for (const auto& [frame, w] : watch)
            if (w.contains(key) && w.at(key) == value) return frame;
        return 0;
    }
};

class RunnerHarness : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();
        dir_ = std::filesystem::temp_directory_path() / ("squadrun-runner-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    Outcome Play(const Json& script, int frames, std::vector<std::string> watches, int every = 1) {
        return PlayScene("Test Track 1", script, frames, std::move(watches), every);
    }

    // Any scene; `save` is the save file (a fresh temporary one when empty), `autopilot` lets
    // the built-in player play along.
    Outcome PlayScene(const std::string& scene, const Json& script, int frames,
                      std::vector<std::string> watches, int every = 1, const std::filesystem::path& save = {},
                      bool autopilot = false) {
        std::filesystem::path input = dir_ / "input.json";
        std::ofstream(input) << script.dump();
        app::RunOptions o;
        o.scene = scene;
        if (!save.empty()) o.save = save;
        o.autopilot = autopilot;
        o.frames = frames;
        o.input = input;
        o.watches = std::move(watches);
        o.every = every;
        o.content = app::DefaultContentDir();
        std::ostringstream out, err;
        int code = app::RunScene(o, out, err);
        EXPECT_EQ(code, 0) << err.str();
        Outcome run;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) {
            Json j = Json::parse(line);
            if (j.contains("watch"))
                run.watch[j["frame"].get<int>()] = j["watch"];
            else if (j.contains("log"))
                run.logs.push_back(j);
            else if (j.contains("scene"))
                run.scenes.push_back(j);
            else if (j.contains("end"))
                run.end = j;
        }
        EXPECT_EQ(run.end.value("end", ""), "frames");
        return run;
    }

    static Json Click(int frame, const char* widget) { return {{"frame", frame}, {"click", widget}}; }
    static Json Pointer(int frame, float x, float y) { return {{"frame", frame}, {"pointer", {x, y}}}; }
    static Json Press(int frame, bool down) {
        return {{"frame", frame}, {"button", 0}, {"state", down ? "down" : "up"}};
    }
    static Json Call(int frame, const char* operation, Json args = Json::array()) {
        Json step = {{"frame", frame}, {"call", operation}};
        if (!args.empty()) step["args"] = std::move(args);
        return step;
    }

    std::filesystem::path dir_;
};

}  // namespace runner_harness
