// Where a level scene starts: a designer's copy opened by path plays as it is; a level started
// by name hands over to the stored level (unless asked not to), and says so in one line.
#include "app/host/host.h"

#include <gtest/gtest.h>

#include <optional>

#include "../../platform/persist/save_temp_dir.h"
#include "flow/save_or_load_manager.h"
#include "platform/persist/default_save.h"
#include "platform/persist/save_file.h"

namespace app {
namespace {

namespace fs = std::filesystem;

TEST(HostHandOver, OnlyALevelStartedByNameHandsOverToTheStoredLevel) {
    eng::testing::TempDir dir;
    const fs::path copy = dir.Path() / "my-level.json";
    fs::copy_file(DefaultContentDir() / "scenes/level-1.json", copy);
    // The copy's includes resolve against the content folder, so it may live anywhere.
    struct Case {
        const char* name;
        std::string scene;
        bool handOver;
        const char* plays;     // the scene after the first frames
        const char* saysLine;  // the hand-over line, or null
    };
    const Case cases[] = {
        {"a copy by path", copy.string(), true, "my-level", nullptr},
        {"the listed file by path", (DefaultContentDir() / "scenes/level-1.json").string(), true, "Level 1",
         nullptr},
        {"a level by name", "Level 1", true, "Level 2",
         "'Level 1' handed over to the stored level's scene 'Level 2'"},
        {"a level by name, looked at", "Level 1", false, "Level 1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        HostOptions o;
        o.contentDir = DefaultContentDir();
        o.temporarySave = true;
        o.handOver = c.handOver;
        std::string error;
        ASSERT_TRUE(host.Init(o, error)) << error;
        eng::DefaultSave().Save(SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag), 2);
        ASSERT_TRUE(host.StartScene(c.scene, error)) << error;
        for (int i = 0; i < 3; ++i) host.Step();
        EXPECT_EQ(host.world().sceneName(), c.plays);
        EXPECT_EQ(host.handOver(), c.saysLine ? c.saysLine : "");
    }
}

}  // namespace
}  // namespace app
