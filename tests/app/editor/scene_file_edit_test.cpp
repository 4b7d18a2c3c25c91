// Inspector edits written back into a scene file: into the object's own component entry, or as
// an override of the template copy it belongs to, with the rest of the text left as it was.
#include "app/editor/scene_file_edit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/host/host.h"
#include "platform/core/world.h"
#include "platform/presentation/mesh_renderer.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The layouts are mixed on purpose, with some objects on one line and some spread over several,
// because the result is compared as text. Box has an id and a size of its own, Handle has neither,
// Crate A carries no override and Crate B overrides only the copy's root.
const char* kScene = R"({
  "include": ["templates/parts.json"],
  "objects": [
    { "id": "box", "name": "Box",
      "components": [
        { "type": "MeshRenderer", "size": [2, 1, 1] }
      ],
      "children": [ { "name": "Handle", "components": [ { "type": "MeshRenderer" } ] } ] },
    { "template": "Crate", "name": "Crate A" },
    { "template": "Crate", "name": "Crate B",
      "override": {
        "MeshRenderer.size": [3, 3, 3]
      } }
  ]
}
)";

// kScene after the six edits, character for character. Override keys are paths relative to the
// copy: its root is plain "MeshRenderer.size", its child "Lid/MeshRenderer.size". A first override
// is written inline, as for Crate A, while Crate B's second one gets its own line at the indent of
// the first.
const char* kEdited = R"({
  "include": ["templates/parts.json"],
  "objects": [
    { "id": "box", "name": "Box",
      "components": [
        { "type": "MeshRenderer", "size": [4, 1, 1], "color": [1, 0.5, 0, 1] }
      ],
      "children": [ { "name": "Handle", "components": [ { "type": "MeshRenderer", "size": [0.25, 0.25, 0.25] } ] } ] },
    { "template": "Crate", "name": "Crate A", "override": {"Lid/MeshRenderer.size": [5, 5, 5]} },
    { "template": "Crate", "name": "Crate B",
      "override": {
        "MeshRenderer.size": [6, 6, 6],
        "Lid/MeshRenderer.size": [7, 7, 7]
      } }
  ]
}
)";

// Each test gets a small content tree on disk, built anew before it and deleted after it. The
// process id in the folder name keeps test processes running at the same time apart.
class SceneFileEdit : public ::testing::Test {
  protected:
    // The folders must exist before the first Write, since an ofstream creates no directories and
    // Write reports no failure. Only Lid gets a size from the template, so an edit to a crate's
    // root sets a field the template leaves out.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("squadrun-edit-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "templates");
        Write("project.json", R"({"scenes": {}, "tags": ["Untagged"]})");
        Write("templates/parts.json", R"({"templates": {"Crate": {"name": "Crate",
            "components": [{"type": "MeshRenderer"}], "children": [{"name": "Lid",
            "components": [{"type": "MeshRenderer", "size": [1, 0.1, 1]}]}]}}})");
        Write("scenes/yard.json", kScene);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The stream is a temporary, so it is flushed and closed when the statement ends, and a Host
    // opened next reads the full text.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    // A file that can't be opened gives an empty string, which fails the comparisons below.
    std::string Read(const std::string& rel) {
        std::ifstream in(dir_ / rel);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The scene is started by its path, as project.json lists no scenes. A failed Init skips
    // StartScene, and callers wrap the result in ASSERT_TRUE so that no test goes on without a
    // world.
    bool Open(Host& host) {
        HostOptions o;
        o.contentDir = dir_;
        o.temporarySave = true;
        std::string error;
        const bool ok = host.Init(o, error) && host.StartScene((dir_ / "scenes/yard.json").string(), error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    fs::path dir_;
};

TEST_F(SceneFileEdit, FieldsGoWhereAHandWouldWriteThemAndNothingElseMoves) {
    Host host;
    ASSERT_TRUE(Open(host));
    struct Case {
        const char* object;
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"Box", "size", "[4, 1, 1]"},                  // the object's own entry: the value replaced
        {"Box", "color", "[1, 0.5, 0, 1]"},            // a field the entry lacks: added beside
        {"Box/Handle", "size", "[0.25, 0.25, 0.25]"},  // a child without an id, by its name
        {"Crate A/Lid", "size", "[5, 5, 5]"},          // inside a template's copy: a new override
        {"Crate B", "size", "[6, 6, 6]"},              // the copy's root: its override replaced
        {"Crate B/Lid", "size", "[7, 7, 7]"},          // added to the overrides, on their own lines
    };
    // Starts equal to the file the host loaded, then collects the edits: each case works on the
    // text the previous one left, while the entities and ids still come from the first load.
    std::string text = kScene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        eng::Entity* e = host.world().FindPath(c.object);
        ASSERT_NE(e, nullptr);
        eng::MeshRenderer* r = e->Get<eng::MeshRenderer>();
        ASSERT_NE(r, nullptr);
        std::string reason;
        ASSERT_TRUE(
            EditSceneText(text, host.loader().ids(), *e, *r, c.field, eng::Json::parse(c.value), reason))
            << reason;
    }
    const std::string want = kEdited;
    EXPECT_EQ(text, want);

    // The edited file loads with the new values.
    Write("scenes/yard.json", text);
    // A second host is needed because the first read the file before it was edited.
    Host again;
    ASSERT_TRUE(Open(again));
    auto size = [&](const char* path) {
        return again.world().FindPath(path)->Get<eng::MeshRenderer>()->size;
    };
    EXPECT_EQ(size("Box"), eng::Vec3(4, 1, 1));
    // 0.25 is exact in binary, so comparing floats for equality holds here.
    EXPECT_EQ(size("Box/Handle"), eng::Vec3(0.25f));
    EXPECT_EQ(size("Crate A/Lid"), eng::Vec3(5));
    EXPECT_EQ(size("Crate B"), eng::Vec3(6));
    EXPECT_EQ(size("Crate B/Lid"), eng::Vec3(7));
    EXPECT_EQ(again.world().FindPath("Box")->Get<eng::MeshRenderer>()->color, (eng::Color{1, 0.5f, 0, 1}));
}

TEST_F(SceneFileEdit, WhatTheFileDidNotMakeIsRefusedAndTheFileKept) {
    Host host;
    ASSERT_TRUE(Open(host));
    // Its parent Box is in the file, yet that isn't enough: the new child has no entry to write
    // to.
    eng::Entity& made = host.world().Create("Spawned", host.world().FindPath("Box"));
    eng::MeshRenderer& r = made.Add<eng::MeshRenderer>();
    std::string reason;
    EXPECT_FALSE(EditSceneFile(dir_ / "scenes/yard.json", host.loader().ids(), made, r, "size",
                               eng::Json::parse("[1, 2, 3]"), reason));
    EXPECT_NE(reason.find("made while the scene ran"), std::string::npos) << reason;
    EXPECT_EQ(Read("scenes/yard.json"), kScene);

    // Without a parent the refusal gives a different reason.
    eng::Entity& loose = host.world().Create("Loose");
    eng::MeshRenderer& r2 = loose.Add<eng::MeshRenderer>();
    EXPECT_FALSE(EditSceneFile(dir_ / "scenes/yard.json", host.loader().ids(), loose, r2, "size",
                               eng::Json::parse("[1, 2, 3]"), reason));
    EXPECT_NE(reason.find("not an object of the scene file"), std::string::npos) << reason;

    eng::Entity* box = host.world().FindPath("Box");
    ASSERT_TRUE(EditSceneFile(dir_ / "scenes/yard.json", host.loader().ids(), *box,
                              *box->Get<eng::MeshRenderer>(), "size", eng::Json::parse("[0.3, 1, 1]"),
                              reason))
        << reason;
    // 0.3 has no exact float; widened to double it would print as 0.30000001192092896.
    EXPECT_NE(Read("scenes/yard.json").find(R"("size": [0.3, 1, 1])"), std::string::npos) << "no float noise";
    EXPECT_FALSE(fs::exists(dir_ / "scenes/yard.json.writing"));
}

}  // namespace
}  // namespace app
