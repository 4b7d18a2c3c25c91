// The strategy sandbox through the run harness: drag-select part of the squad, order it across
// the field, then drop a palisade across the routes while the units walk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../test_host.h"
#include "app/commands/run_command.h"
#include "app/host/host.h"
#include "platform/core/camera.h"

namespace {

using Json = nlohmann::json;

constexpr int kUnits = 12;
constexpr int kFrames = 900;
constexpr int kPlaceFrame = 57;  // release of button 0 over the palisade's spot
const std::set<std::string> kChosen = {"Unit 1", "Unit 2", "Unit 5", "Unit 6", "Unit 9", "Unit 10"};

std::string UnitName(int i) {
    return "Unit " + std::to_string(i);
}

// The palisade stands on column 16 from row 1 to row 11.
bool InPalisade(float x, float z) {
    return std::floor(x) == 16 && std::floor(z) >= 1 && std::floor(z) <= 11;
}

class SandboxScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();
        dir_ = std::filesystem::temp_directory_path() / ("squadrun-sandbox-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // Pixels of ground points, from the scene's own camera.
        app::Host host;
        ASSERT_TRUE(test_host::Start(host, "Sandbox"));
        camera_ = host.world().mainCamera();
        ASSERT_NE(camera_, nullptr);
        for (auto [x, z] : std::vector<std::pair<float, float>>{
                 {6.5f, 3.5f}, {2.5f, 9.5f}, {28.5f, 6.5f}, {16.5f, 6.5f}, {0.5f, 0.5f}, {39.5f, 39.5f}}) {
            eng::Vec3 s = camera_->WorldToScreenPoint({x, 0, z});
            pixels_[{x, z}] = {s.x, s.y};
        }
        camera_ = nullptr;  // the host's world goes with it
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    Json Pixel(float x, float z) { return {pixels_.at({x, z}).x, pixels_.at({x, z}).y}; }

    std::filesystem::path dir_;
    eng::Camera* camera_ = nullptr;
    std::map<std::pair<float, float>, eng::Vec2> pixels_;
};

TEST_F(SandboxScenario, DraggedUnitsArriveOnDistinctCellsAndWalkRoundAPalisade) {
    // Every ground point the script uses is on screen.
    for (const auto& [at, px] : pixels_) {
        EXPECT_GT(px.x, 0) << at.first << ", " << at.second;
        EXPECT_LT(px.x, 1080) << at.first << ", " << at.second;
        EXPECT_GT(px.y, 250) << "above the build buttons: " << at.first << ", " << at.second;
        EXPECT_LT(px.y, 1920) << at.first << ", " << at.second;
    }

    // Drag from below right of units 1, 2, 5, 6, 9 and 10 to above left of them, in steps.
    Json script = Json::array();
    const eng::Vec2 from = pixels_.at({6.5f, 3.5f}), to = pixels_.at({2.5f, 9.5f});
    script.push_back({{"frame", 5}, {"pointer", Pixel(6.5f, 3.5f)}, {"button", 0}, {"state", "down"}});
    for (int step = 1; step <= 5; ++step) {
        const eng::Vec2 p = from + (to - from) * (static_cast<float>(step) / 5);
        script.push_back({{"frame", 8 + step}, {"pointer", {p.x, p.y}}});
    }
    script.push_back({{"frame", 15}, {"button", 0}, {"state", "up"}});
    // Right-click across the field.
    script.push_back({{"frame", 18}, {"pointer", Pixel(28.5f, 6.5f)}, {"button", 1}, {"state", "down"}});
    script.push_back({{"frame", 19}, {"button", 1}, {"state", "up"}});
    // While they walk: a palisade across their routes.
    script.push_back({{"frame", 50}, {"click", "Palisade"}});
    script.push_back({{"frame", 53}, {"pointer", Pixel(16.5f, 6.5f)}});
    script.push_back({{"frame", kPlaceFrame - 1}, {"button", 0}, {"state", "down"}});
    script.push_back({{"frame", kPlaceFrame}, {"button", 0}, {"state", "up"}});
    std::ofstream(dir_ / "input.json") << script.dump();

    app::RunOptions o;
    o.scene = "Sandbox";
    o.content = app::DefaultContentDir();
    o.frames = kFrames;
    o.input = dir_ / "input.json";
    o.watches = {"Overseer:SelectionManager.currentlySelectedUnits", "Overseer:UnitManager.buildMode",
                 "Building:position"};
    for (int i = 1; i <= kUnits; ++i) {
        o.watches.push_back(UnitName(i) + ":position");
        o.watches.push_back(UnitName(i) + ":Unit.target");
        o.watches.push_back(UnitName(i) + ":Unit.moveFSM");
    }
    std::ostringstream out, err;
    ASSERT_EQ(app::RunScene(o, out, err), 0) << err.str();

    std::map<int, Json> frames;  // watch lines by frame
    std::vector<std::string> logs;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        Json j = Json::parse(line);
        if (j.contains("watch")) frames[j["frame"].get<int>()] = j["watch"];
        if (j.contains("log")) logs.push_back(j["text"].get<std::string>());
    }
    ASSERT_EQ(frames.size(), static_cast<size_t>(kFrames));
    auto at = [&](int frame, const std::string& key) -> const Json& { return frames.at(frame).at(key); };
    auto position = [&](int frame, const std::string& unit) {
        const Json& p = at(frame, unit + ":position");
        return eng::Vec3(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    };

    // The drag selected exactly the six units inside the box.
    std::set<std::string> selected;
    for (const Json& name : at(16, "Overseer:SelectionManager.currentlySelectedUnits"))
        selected.insert(name.get<std::string>());
    EXPECT_EQ(selected, kChosen);

    // The order gave them six distinct targets, on six distinct cells.
    std::set<std::pair<int, int>> targetCells;
    for (const std::string& unit : kChosen) {
        const Json& t = at(40, unit + ":Unit.target");
        targetCells.insert({static_cast<int>(std::floor(t[0].get<float>())),
                            static_cast<int>(std::floor(t[2].get<float>()))});
    }
    EXPECT_EQ(targetCells.size(), kChosen.size());

    // The palisade went down where the pointer was, while every chosen unit was walking, and
    // every one of them searched again.
    EXPECT_TRUE(at(kPlaceFrame - 1, "Overseer:UnitManager.buildMode").get<bool>());
    EXPECT_FALSE(at(kPlaceFrame, "Overseer:UnitManager.buildMode").get<bool>());
    EXPECT_EQ(at(kPlaceFrame, "Building:position"), Json::array({16.5, 0, 6.5}));
    EXPECT_NE(std::find(logs.begin(), logs.end(), "Number of units in unit manager: 6"), logs.end());
    for (const std::string& unit : kChosen) {
        EXPECT_EQ(at(kPlaceFrame, unit + ":Unit.moveFSM"), "recalculatePath") << unit;
        EXPECT_LT(position(kPlaceFrame, unit).x, 14) << unit << " was still short of the palisade";
    }

    // From then on no chosen unit stands on the palisade's cells; each passes its column
    // beyond an end of it and finally stands on its own target.
    for (const std::string& unit : kChosen) {
        SCOPED_TRACE(unit);
        bool passed = false;
        for (int f = kPlaceFrame; f <= kFrames; ++f) {
            const eng::Vec3 p = position(f, unit);
            ASSERT_FALSE(InPalisade(p.x, p.z)) << "frame " << f << " at " << p.x << ", " << p.z;
            if (!passed && p.x >= 16.5f) {
                passed = true;
                EXPECT_TRUE(p.z >= 12 || p.z < 1) << "crossed at z " << p.z;
            }
        }
        EXPECT_TRUE(passed);
        const Json& t = at(kFrames, unit + ":Unit.target");
        const eng::Vec3 end = position(kFrames, unit);
        EXPECT_NEAR(end.x, t[0].get<float>(), 1e-4);
        EXPECT_NEAR(end.z, t[2].get<float>(), 1e-4);
        EXPECT_EQ(at(kFrames, unit + ":Unit.moveFSM"), "move") << "standing at the target";
    }

    // The others never moved.
    for (int i = 1; i <= kUnits; ++i) {
        if (kChosen.count(UnitName(i))) continue;
        EXPECT_EQ(position(1, UnitName(i)), position(kFrames, UnitName(i))) << UnitName(i);
        EXPECT_EQ(at(kFrames, UnitName(i) + ":Unit.moveFSM"), "empty");
    }
}

}  // namespace
