// What the harness can see: objects by "Name#k", by a path below an id and by name even when
// inactive; the count watches; and a scene line for every load, reloads of the same scene too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/commands/run_command.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

namespace {

// Hides a part of the scene or reloads it when a script calls it.
class Stagehand : public eng::Component {
  public:
    // yard.json binds this to the object with id box. The reference can come back null, and Hide
    // then does nothing.
    eng::EntityRef target;
    static void Describe(eng::TypeBuilder<Stagehand>& t) {
        // These strings are the names used outside the code: "target" is the key in yard.json, and
        // input scripts call Hide and Reload by name.
        t.Field("target", &Stagehand::target);
        t.Method("Hide", &Stagehand::Hide).Method("Reload", &Stagehand::Reload);
    }
    // Deactivating Box also takes the two crates and the lid below it out of the active scene,
    // which the count watches have to notice.
    void Hide() {
        if (eng::Entity* e = target.Get()) e->SetActive(false);
    }
    // Loads the scene under the name it already has, so a comparison of scene names could not
    // reveal the load.
    void Reload() { world().LoadScene(world().sceneName()); }
};

// Builds a throwaway project on disk for each test and plays it through app::RunScene, so the
// checks read output lines, error text and return codes instead of live objects.
class HarnessSight : public ::testing::Test {
  protected:
    void SetUp() override {
        // The scene uses Stagehand as a component type, so it must be registered before a run
        // loads the scene.
        eng::Types().Register<Stagehand>();
        // The process id keeps test processes that run side by side out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("squadrun-watch-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "scenes");
        Write("project.json", R"({"scenes": {"Yard": "scenes/yard.json"}, "startScene": "Yard",
                                  "tags": ["Untagged", "Enemy"], "frameTime": 0.1})");
        // Hierarchy order: Crate (inactive), Box, Box/Crate, Box/Crate/Lid, Box/Crate, Solo, Hand.
        Write("scenes/yard.json", R"({"objects": [
            {"name": "Crate", "active": false, "position": [1, 0, 0], "tag": "Enemy"},
            {"id": "box", "name": "Box", "children": [
              {"name": "Crate", "position": [2, 0, 0], "tag": "Enemy",
               "children": [{"name": "Lid", "position": [0, 1, 0]}]},
              {"name": "Crate", "position": [3, 0, 0]}]},
            {"name": "Solo", "active": false, "position": [0, 0, 7]},
            {"id": "hand", "name": "Hand", "components": [{"type": "Stagehand", "target": {"ref": "box"}}]}]})");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // run reads it. The directory must already exist.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    // The run's output lines, parsed.
    std::vector<nlohmann::json> Run(app::RunOptions o) {
        // The options are a copy: content and scene are overwritten here, while frames, watches
        // and input stay as the caller set them.
        o.content = dir_;
        o.scene = "Yard";
        std::ostringstream out, err;
        // ASSERT cannot be used in a function that returns a value, so a failed run is recorded
        // and its output still parsed.
        EXPECT_EQ(app::RunScene(o, out, err), 0) << err.str();
        std::vector<nlohmann::json> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // Returns a pointer into the given lines, or null if that frame has no watch line; the lines
    // must outlive the result.
    static const nlohmann::json* WatchAt(const std::vector<nlohmann::json>& lines, int frame) {
        for (const nlohmann::json& l : lines)
            if (l["frame"] == frame && l.contains("watch")) return &l["watch"];
        return nullptr;
    }

    std::filesystem::path dir_;
};

TEST_F(HarnessSight, ObjectsByIndexPathAndNameCountingInactiveOnes) {
    struct Case {
        const char* watch;
        const char* value;  // as JSON
    };
    // Indices start at 1 and follow hierarchy order with inactive objects included, so Crate#1 is
    // the hidden one, while #0 and #4 match nothing. Counts leave inactive objects out: three
    // crates exist, but count:Crate is 2. Positions are in world space: Lid at [0, 1, 0] under a
    // crate at [2, 0, 0] reads [2, 1, 0].
    const Case cases[] = {
        {"Crate:position", "[2, 0, 0]"},  // a plain name: the first active one
        {"Crate#1:position", "[1, 0, 0]"},
        {"Crate#1:active", "false"},
        {"Crate#2:position", "[2, 0, 0]"},
        {"Crate#3:position", "[3, 0, 0]"},
        {"Crate#4:position", "null"},
        {"Crate#0:position", "null"},
        {"box/Crate/Lid:position", "[2, 1, 0]"},
        {"Box/Crate:position", "[2, 0, 0]"},
        {"box/Nothing:position", "null"},
        {"Solo:active", "false"},  // deactivated: its state, not null
        {"Solo:position", "[0, 0, 7]"},
        {"count:Crate", "2"},
        {"count:tag=Enemy", "1"},
        {"count:Nobody", "0"},
        {"count:tag=Untagged", "4"},  // Box, Lid, the third Crate, Hand
    };
    app::RunOptions o;
    o.frames = 1;
    for (const Case& c : cases) o.watches.push_back(c.watch);
    std::vector<nlohmann::json> lines = Run(o);
    const nlohmann::json* watch = WatchAt(lines, 1);
    ASSERT_NE(watch, nullptr);
    for (const Case& c : cases) {
        const nlohmann::json& got = (*watch)[c.watch];
        // Array elements are cut to int before comparing, which suits the whole-number positions
        // of this scene; null, booleans and counts are compared as they come.
        EXPECT_EQ(got.is_array() ? nlohmann::json(std::vector<int>(got.begin(), got.end())) : got,
                  nlohmann::json::parse(c.value))
            << c.watch;
    }
    // A null alone would not tell a reader that the object was not found, so the first output line
    // must also name these watches.
    const nlohmann::json& unreadable = lines[0]["unreadable"];
    for (const char* w : {"Crate#4:position", "Crate#0:position", "box/Nothing:position"})
        EXPECT_TRUE(unreadable.contains(w)) << w;
}

TEST_F(HarnessSight, CountsFollowTheSceneAndEveryLoadGetsASceneLine) {
    // The first call finds its object by id and the others by name, so both forms are exercised.
    Write("input.json", R"([{"frame": 2, "call": "hand:Stagehand.Hide"},
                            {"frame": 3, "call": "Hand:Stagehand.Reload"},
                            {"frame": 5, "call": "Hand:Stagehand.Reload"}])");
    app::RunOptions o;
    o.frames = 6;
    o.input = dir_ / "input.json";
    // Hide deactivates Box, not the crate, so the last watch shows that active takes the parents'
    // state into account.
    o.watches = {"count:Crate", "count:tag=Enemy", "Box/Crate:active"};
    std::vector<nlohmann::json> lines = Run(o);
    struct Want {
        int frame;
        int crates, enemies;
        bool boxCrate;
    };
    // Frame 2 already shows the effect of the call made on it; frame 4 shows that the reload on
    // frame 3 brought the hidden part back.
    const Want wants[] = {{1, 2, 1, true}, {2, 0, 0, false}, {4, 2, 1, true}};
    for (const Want& w : wants) {
        const nlohmann::json* watch = WatchAt(lines, w.frame);
        ASSERT_NE(watch, nullptr) << w.frame;
        EXPECT_EQ((*watch)["count:Crate"], w.crates) << "frame " << w.frame;
        EXPECT_EQ((*watch)["count:tag=Enemy"], w.enemies) << "frame " << w.frame;
        EXPECT_EQ((*watch)["Box/Crate:active"], w.boxCrate) << "frame " << w.frame;
    }
    std::vector<int> sceneFrames;
    for (const nlohmann::json& l : lines)
        if (l.contains("scene")) {
            EXPECT_EQ(l["scene"], "Yard");
            sceneFrames.push_back(l["frame"]);
        }
    // Comparing the whole list also proves that the load at the start of the run writes no scene
    // line.
    EXPECT_EQ(sceneFrames, (std::vector<int>{3, 5})) << "a reload of the same scene is a load";
}

TEST_F(HarnessSight, AnEmptyCountIsAClearError) {
    // Run expects a return code of 0, so this test fills in the options and calls RunScene itself.
    app::RunOptions o;
    o.content = dir_;
    o.scene = "Yard";
    o.watches = {"count:"};
    std::ostringstream out, err;
    EXPECT_EQ(app::RunScene(o, out, err), 2);
    EXPECT_NE(err.str().find("expected count:Name or count:tag=Tag"), std::string::npos) << err.str();
}

}  // namespace
