// Hostile files in a content folder, surface by surface (the settings, a scene, an included
// template file) and kind by kind: each load ends at once in an error naming the file and why,
// never in a hang, an exhausted memory or a read outside the folder.
#include <gtest/gtest.h>

#include <functional>

#include "../base/hostile_files.h"
#include "../persist/save_temp_dir.h"
#include "platform/core/world.h"
#include "platform/scene/project_settings.h"
#include "platform/scene/scene_loader.h"

namespace eng {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kSettings = R"({"scenes": {"S": "scenes/s.json"}, "startScene": "S"})";
constexpr const char* kScene = R"({"include": ["templates/t.json"], "objects": [{"name": "A"}]})";
constexpr const char* kTemplates = R"({"templates": {"T": {"name": "T"}}})";

struct Content {
    TempDir dir;
    fs::path root = dir / "content";
    Content() {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        testing::WriteText(root / "project.json", kSettings);
        testing::WriteText(root / "scenes" / "s.json", kScene);
        testing::WriteText(root / "templates" / "t.json", kTemplates);
        testing::WriteText(dir / "outside.json", kTemplates);
    }
    // The error of loading the scene from scratch, settings first; empty when it loads.
    std::string Load() const {
        ProjectSettings settings;
        std::string error;
        if (!LoadProjectSettings(root, settings, error)) return error;
        World world;
        SceneLoader loader(settings);
        return loader.LoadScene(world, "S", error) ? "" : error;
    }
};

TEST(HostileContent, EveryFileTheLoaderReadsIsCheckedFirst) {
    struct Kind {
        const char* name;
        std::function<void(const Content&, const fs::path&)> make;
        const char* reason;
    };
    const Kind kinds[] = {
        {"FIFO", [](const Content&, const fs::path& p) { testing::MakeFifo(p); },
         "a FIFO, not a regular file"},
        // Outside the folder: where the path check applies, it refuses the link first.
        {"link to a device", [](const Content&, const fs::path& p) { testing::MakeLink(p, "/dev/zero"); },
         "a device, not a regular file|leads out of the content folder through a symbolic link"},
        {"a device node in the folder",
         [](const Content&, const fs::path& p) {
             if (!testing::MakeZeroDevice(p)) testing::MakeLink(p, "/dev/zero");
         },
         "a device, not a regular file|leads out of the content folder"},
        {"oversize", [](const Content&, const fs::path& p) { testing::MakeSparse(p, 3ull << 30); },
         "3 GB, over the limit of "},
        {"deep nesting",
         [](const Content&, const fs::path& p) { testing::WriteText(p, testing::DeepJson(135000)); },
         "lists and objects nest deeper than 1000 levels"},
        {"bad UTF-8",
         [](const Content&, const fs::path& p) {
             testing::WriteText(p, "{\"templates\": {\"\xC3\x28\": {}}}");
         },
         "ill-formed UTF-8"},
    };
    const struct {
        const char* name;
        const char* file;
        const char* says;
    } surfaces[] = {
        {"settings", "project.json", "project.json: "},
        {"scene", "scenes/s.json", "scenes/s.json"},
        {"include", "templates/t.json", "templates/t.json"},
    };
    for (const auto& surface : surfaces)
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(surface.name) + ", " + kind.name);
            const Content content;
            ASSERT_EQ(content.Load(), "") << "the clean folder loads";
            kind.make(content, content.root / surface.file);
            const std::string error = content.Load();
            EXPECT_NE(error.find(surface.says), std::string::npos) << error;
            const std::string reasons = kind.reason;
            const size_t bar = reasons.find('|');
            EXPECT_TRUE(
                error.find(reasons.substr(0, bar)) != std::string::npos ||
                (bar != std::string::npos && error.find(reasons.substr(bar + 1)) != std::string::npos))
                << error;
        }
}

TEST(HostileContent, ALinkInsideTheFolderMayNotLeadOutOfIt) {
    const Content content;
    testing::MakeLink(content.root / "templates" / "t.json", content.dir / "outside.json");
    EXPECT_EQ(content.Load(),
              "scenes/s.json: /include/0: path 'templates/t.json' leads out of the content folder through a "
              "symbolic link (line 1)");
    // A linked folder too, and a scene of the build list.
    const Content folder;
    fs::remove_all(folder.root / "templates");
    fs::create_directory_symlink(folder.dir.Path(), folder.root / "templates");
    testing::WriteText(folder.dir / "t.json", kTemplates);
    EXPECT_NE(folder.Load().find("leads out of the content folder"), std::string::npos) << folder.Load();
    // A link that stays inside is fine.
    const Content inside;
    testing::WriteText(inside.root / "templates" / "real.json", kTemplates);
    testing::MakeLink(inside.root / "templates" / "t.json", "real.json");
    EXPECT_EQ(inside.Load(), "");
}

TEST(HostileContent, TheCheckAndTheLoadReadTheSameBytes) {
    // A file replaced between the scratch build and the live one must not leave the world empty:
    // both builds read the snapshot.
    const Content content;
    ProjectSettings settings;
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(content.root, settings, error)) << error;
    auto snapshot = std::make_shared<FileSnapshot>();
    SceneLoader check(settings);
    check.UseSnapshot(snapshot);
    ASSERT_TRUE(check.Check(content.root / "scenes" / "s.json", error)) << error;
    testing::WriteText(content.root / "templates" / "t.json", "{broken");
    testing::WriteText(content.root / "scenes" / "s.json", "{broken");
    World world;
    SceneLoader load(settings);
    load.UseSnapshot(snapshot);
    ASSERT_TRUE(load.LoadScene(world, "S", error)) << error;
    EXPECT_EQ(world.sceneName(), "S");
    load.UseSnapshot(nullptr);
    EXPECT_FALSE(load.LoadScene(world, "S", error)) << "without it the files are read afresh";
}

}  // namespace
}  // namespace eng
