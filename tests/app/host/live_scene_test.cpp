// The live scene behind `squadrun view`: edits to the scene file, to a file it includes and to
// the project settings reload it at the same frame count, paused or running as it was; a file
// that fails keeps the last good scene and holds the error.
#include "app/host/live_scene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "../../platform/base/hostile_files.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/presentation/mesh_renderer.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The tests here build a tiny project on disk, open it in a LiveScene, overwrite one of its files
// and then ask for a reload. The x size of a mesh is the marker that tells which version of the
// files is running: Shed or a rewritten template puts it on disk, and Size reads it back from the
// live world. The usual order is Open, some frames, a write, FilesChanged, then Reload, with the
// frame count checked around it. The replay test at the end uses the shipped content instead of
// the fixture's folder.
class LiveSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart. Tests within one
        // process share the path, so TearDown has to empty it before the next SetUp.
        dir_ = fs::temp_directory_path() / ("squadrun-live-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "templates");
        Write("project.json", R"({"scenes": {"Shed": "scenes/shed.json"}, "startScene": "Shed",
                                  "tags": ["Untagged"], "frameTime": 0.1})");
        Write("templates/parts.json", R"({"templates": {"Crate": {"name": "Crate",
            "components": [{"type": "MeshRenderer", "size": [1, 1, 1]}]}}})");
        // Box starts 2 wide and Crate 1 wide, so a later 2 for Box means the scene from before the
        // edit.
        Shed(2);
        options_.contentDir = dir_;
        options_.temporarySave = true;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes a file and moves its time on, so that a change shows whatever the clock's grain.
    void Write(const std::string& rel, const std::string& text) {
        const fs::path file = dir_ / rel;
        std::error_code ec;
        // The old time is read before the write and the new one is set to old plus two seconds, so
        // several writes within one clock tick still each get a later time. For a file that does
        // not exist yet, ec is set and the time is left alone.
        const auto before = fs::last_write_time(file, ec);
        // The unnamed stream closes at the end of this statement, so its flush cannot overwrite
        // the time set on the next line.
        std::ofstream(file) << text;
        if (!ec) fs::last_write_time(file, before + std::chrono::seconds(2));
    }
    // The width goes to Box only. Crate takes its size from the template, so it changes only when
    // templates/parts.json does.
    void Shed(int width) {
        Write("scenes/shed.json", R"({"include": ["templates/parts.json"], "objects": [
            {"name": "Box", "components": [{"type": "MeshRenderer", "size": [)" +
                                      std::to_string(width) + R"(, 1, 1]}]},
            {"template": "Crate", "name": "Crate"}]})");
    }
    // A missing object and one without a mesh both give -1, a size no test expects, so a lost
    // object shows as a failed comparison and not as a crash.
    float Size(LiveScene& live, const char* name) {
        eng::Entity* e = live.world().FindByName(name);
        return e && e->Get<eng::MeshRenderer>() ? e->Get<eng::MeshRenderer>()->size.x : -1;
    }
    void Run(LiveScene& live, int frames) {
        for (int i = 0; i < frames; ++i) live.Frame(0.1);
    }

    fs::path dir_;
    HostOptions options_;
};

// One LiveScene goes through all the edits, so the rows build on each other: the settings row
// expects Box at 4 because the first row left it there. The expected count goes 5, 5 (paused), 8
// (three frames run), 8 (paused).
TEST_F(LiveSceneTest, AnEditedFileReloadsAtTheSameFrameCountPausedOrRunning) {
    LiveScene live;
    std::string error;
    ASSERT_TRUE(live.Open(options_, "Shed", error)) << error;
    EXPECT_EQ(live.files().size(), 3u) << "settings, scene, include";
    Run(live, 5);
    ASSERT_EQ(live.frameCount(), 5u);
    // Without this check, a FilesChanged that always answered true would pass the checks after
    // each edit.
    EXPECT_FALSE(live.FilesChanged());

    struct Edit {
        const char* what;
        std::function<void()> change;
        const char* object;
        float size;
        bool paused;
    };
    const Edit edits[] = {
        {"the scene file", [&] { Shed(4); }, "Box", 4, true},
        {"an included file",
         [&] {
             Write("templates/parts.json", R"({"templates": {"Crate": {"name": "Crate",
                 "components": [{"type": "MeshRenderer", "size": [7, 1, 1]}]}}})");
         },
         "Crate", 7, false},
        {"the project settings",
         [&] {
             // Only the tag list grows, from one to two, so Box keeps its size. The effect is
             // checked after the loop through tagNames.
             Write("project.json", R"({"scenes": {"Shed": "scenes/shed.json"}, "startScene": "Shed",
                                       "tags": ["Untagged", "Crate"], "frameTime": 0.1})");
         },
         "Box", 4, true},
    };
    uint64_t frames = 5;
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        live.paused = e.paused;
        e.change();
        ASSERT_TRUE(live.FilesChanged());
        ASSERT_TRUE(live.Reload()) << live.error();
        EXPECT_FALSE(live.FilesChanged());
        EXPECT_EQ(Size(live, e.object), e.size);
        // This is compared before any further frames run, so it shows where the reload itself left
        // the scene.
        EXPECT_EQ(live.frameCount(), frames) << "the reloaded scene stands at the same frame";
        EXPECT_EQ(live.paused, e.paused);
        Run(live, 3);
        if (!e.paused) frames += 3;
        EXPECT_EQ(live.frameCount(), frames) << (e.paused ? "still paused" : "still running");
    }
    EXPECT_EQ(live.world().tagNames.size(), 2u) << "the new settings are in force";
    EXPECT_EQ(live.reloads(), 3u);
}

// The first text is well-formed JSON with an unknown component type, the second is cut off in the
// middle, so both building and parsing fail once.
TEST_F(LiveSceneTest, AFailingFileKeepsTheLastGoodSceneAndItsError) {
    LiveScene live;
    std::string error;
    ASSERT_TRUE(live.Open(options_, "Shed", error)) << error;
    Run(live, 4);
    const char* broken[] = {
        R"({"objects": [{"name": "Box", "components": [{"type": "NoSuchThing"}]}]})",
        R"({"objects": [{"name": "Box", )",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        Write("scenes/shed.json", text);
        ASSERT_TRUE(live.FilesChanged());
        EXPECT_FALSE(live.Reload());
        EXPECT_NE(live.error().find("shed.json"), std::string::npos) << live.error();
        EXPECT_FALSE(live.FilesChanged()) << "a failed attempt is not retried until the next change";
        EXPECT_EQ(Size(live, "Box"), 2) << "the last good scene still runs";
        // One frame after each failure shows that the kept scene still steps: 4 + 1 + 1 gives the
        // 6 below, and the good reload must return to that 6.
        Run(live, 1);
    }
    EXPECT_EQ(live.frameCount(), 6u);
    Shed(3);
    ASSERT_TRUE(live.Reload()) << live.error();
    EXPECT_TRUE(live.error().empty());
    EXPECT_EQ(Size(live, "Box"), 3);
    EXPECT_EQ(live.frameCount(), 6u);
}

TEST_F(LiveSceneTest, ASceneThatFailsFromTheStartIsWatchedForItsFix) {
    // The settings list only the tag Untagged, so this scene is refused by name.
    Write("scenes/shed.json", R"({"objects": [{"name": "Box", "tag": "Nope"}]})");
    LiveScene live;
    std::string error;
    EXPECT_FALSE(live.Open(options_, "Shed", error));
    EXPECT_NE(error.find("Nope"), std::string::npos) << error;
    EXPECT_FALSE(live.hasScene());
    live.Frame(0.1);  // nothing to run, nothing breaks
    Shed(5);
    ASSERT_TRUE(live.FilesChanged());
    // Reload takes no arguments, so the failed Open must have kept the options, the scene name and
    // the files to watch.
    ASSERT_TRUE(live.Reload()) << live.error();
    EXPECT_TRUE(live.hasScene());
    EXPECT_EQ(Size(live, "Box"), 5);
}

// A plain read of these could hang or never end: opening a FIFO waits for a writer, and /dev/zero
// has no end. Each row must be refused for its stated reason while the old scene stays.
TEST_F(LiveSceneTest, TheWatcherReadsNoIncludeThatIsNotARegularFile) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    } rows[] = {
        {"a link to /dev/zero", [](const fs::path& p) { eng::testing::MakeLink(p, "/dev/zero"); },
         "leads out of the content folder through a symbolic link"},
        {"a device node like /dev/zero",
         [](const fs::path& p) {
             // The fallback still fits the row, since the FIFO's message also contains "not a
             // regular file".
             if (!eng::testing::MakeZeroDevice(p)) eng::testing::MakeFifo(p);  // not root: no device
         },
         "not a regular file"},
        {"a FIFO", [](const fs::path& p) { eng::testing::MakeFifo(p); }, "a FIFO, not a regular file"},
        {"a huge file", [](const fs::path& p) { eng::testing::MakeSparse(p, 3ull << 30); }, "3 GB"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh folder, because writing over the last row's link or FIFO would go
        // through it. The framework calls SetUp and TearDown once more around the whole test;
        // removing a folder that is already gone does no harm.
        SetUp();
        LiveScene live;
        std::string error;
        ASSERT_TRUE(live.Open(options_, "Shed", error)) << error;
        Run(live, 3);
        row.make(dir_ / "templates" / "parts.json");
        ASSERT_TRUE(live.FilesChanged());
        EXPECT_FALSE(live.Reload());
        EXPECT_NE(live.error().find(row.reason), std::string::npos) << live.error();
        EXPECT_EQ(Size(live, "Box"), 2) << "the last good scene still runs";
        EXPECT_EQ(live.frameCount(), 3u);
        TearDown();
    }
}

// The same LiveScene meets an empty file and then a cut-off one, so the second must be reported
// although the first already failed.
TEST_F(LiveSceneTest, ATruncatedSettingsFileIsReportedOncePerChange) {
    LiveScene live;
    std::string error;
    ASSERT_TRUE(live.Open(options_, "Shed", error)) << error;
    for (const char* text : {"", R"({"scenes": )"}) {
        SCOPED_TRACE(text);
        Write("project.json", text);
        ASSERT_TRUE(live.FilesChanged());
        EXPECT_FALSE(live.Reload());
        EXPECT_NE(live.error().find("project.json"), std::string::npos) << live.error();
        EXPECT_FALSE(live.FilesChanged()) << "said once, until the file changes again";
    }
}

TEST_F(LiveSceneTest, ATemporaryFolderThatVanishesKeepsTheScene) {
    const char* old = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards old
    // only tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    const fs::path tmp = dir_ / "tmp";
    fs::create_directory(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    LiveScene live;
    std::string error;
    // Nothing is asserted until TMPDIR is restored: a failing ASSERT returns at once and would
    // leave the variable changed for later tests in this process.
    const bool opened = live.Open(options_, "Shed", error);
    fs::remove_all(tmp);
    Shed(6);
    const bool reloaded = opened && live.Reload();
    const std::string said = live.error();
    if (old)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    ASSERT_TRUE(opened) << error;
    EXPECT_FALSE(reloaded);
    EXPECT_NE(said.find("cannot make a temporary folder for the save file: TMPDIR " + tmp.string()),
              std::string::npos)
        << said;
    EXPECT_EQ(Size(live, "Box"), 2) << "the last good scene still runs";
    // No file is touched again here. The edit to 6 made before the failed attempt is still picked
    // up, so Reload works without a new change.
    ASSERT_TRUE(live.Reload()) << "TMPDIR back: " << live.error();
    EXPECT_EQ(Size(live, "Box"), 6);
}

}  // namespace
}  // namespace app

namespace app {
namespace {

// The input of a run is replayed at each reload, so the run stands where it stood: the sandbox's
// camera, moved by held keys at uneven frame times, comes back to the same place; a run longer
// than a reload replays restarts and says so.
TEST(LiveSceneReplay, AReloadReplaysTheRecordedInputToTheSameState) {
    HostOptions o;
    o.contentDir = DefaultContentDir();
    o.temporarySave = true;
    LiveScene live;
    std::string error;
    ASSERT_TRUE(live.Open(o, "Sandbox", error)) << error;
    // The camera is looked up at each call, so after a reload it is read from the world that is
    // live then.
    auto camera = [&] { return live.world().mainCamera()->entity().transform().position(); };
    const eng::Vec3 start = camera();
    for (int f = 0; f < 40; ++f) {
        live.world().input().BeginFrame();
        // W is held for frames 5 to 24 and D for 15 to 34, so the path has a stretch with each key
        // alone and one with both.
        live.world().input().SetKey("w", f >= 5 && f < 25);
        live.world().input().SetKey("d", f >= 15 && f < 35);
        live.Frame(f % 3 == 0 ? 1.0 / 30 : 1.0 / 60);
    }
    const eng::Vec3 moved = camera();
    ASSERT_NE(moved, start) << "the keys moved the camera";
    ASSERT_TRUE(live.Reload()) << live.error();
    EXPECT_EQ(live.frameCount(), 40u);
    // The comparison is exact, so the replay has to repeat the recorded frame times as well as the
    // keys.
    EXPECT_EQ(camera(), moved);
    EXPECT_EQ(live.reloadNote(), "back at frame 40");

    // The <= runs one frame more than the limit, on top of the 40 already run. The reload still
    // succeeds, but the count returns to 0.
    for (size_t f = 0; f <= LiveScene::kMaxReplayFrames; ++f) live.Frame(1.0 / 60);
    ASSERT_TRUE(live.Reload()) << live.error();
    EXPECT_EQ(live.frameCount(), 0u);
    EXPECT_NE(live.reloadNote().find("the run restarted"), std::string::npos) << live.reloadNote();
}

}  // namespace
}  // namespace app
