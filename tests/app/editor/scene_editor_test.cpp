// The level editor's core without a window: edits go into the entry the object was loaded
// from (never a same-named sibling's), undo and redo give back the exact texts, and a save
// writes only a text that loads, leaving the file alone otherwise.
#include "app/editor/scene_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>

#include "../../platform/persist/save_temp_dir.h"
#include "app/host/host.h"
#include "platform/core/world.h"
#include "platform/presentation/mesh_renderer.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The layout matters as much as the content, since the tests compare the whole text after an edit.
// The roots are numbered in file order: 0 is the box, 1 and 2 are the Crate copies without and
// with an override, 3 and 4 are the left and right Obstacle, which only their positions tell
// apart.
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
      } },
    { "name": "Obstacle", "position": [-3.2, 0, 10] },
    { "name": "Obstacle", "position": [3.2, 0, 10] }
  ]
}
)";

HostOptions Throwaway(const fs::path& content) {
    HostOptions o;
    o.contentDir = content;
    o.temporarySave = true;
    return o;
}

std::string Read(const fs::path& file) {
    // Binary mode keeps line ends as they are on disk, so the comparison is byte for byte.
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text with one stretch replaced; a stretch that is not there fails the test.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first match is replaced, so a case must name a stretch whose first occurrence is
    // the one meant. The bare { "type": "MeshRenderer" }, for example, first occurs in the Handle,
    // because the box's own component has a size after its type.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no '" << from << "' in the text";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Builds a small project in a temporary directory for each test: a settings file with one scene,
// the scene itself and an included file with the Crate template. Crate has a Lid with a renderer
// and two children both named Slat, which no name can tell apart.
class SceneEditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_.Path() / "scenes");
        fs::create_directories(dir_.Path() / "templates");
        Write("project.json", R"({"scenes": {"Yard": "scenes/yard.json"}, "tags": ["Untagged"]})");
        Write("templates/parts.json", R"({"templates": {"Crate": {"name": "Crate",
            "components": [{"type": "MeshRenderer"}], "children": [{"name": "Lid",
            "components": [{"type": "MeshRenderer", "size": [1, 0.1, 1]}]}, {"name": "Slat"}, {"name": "Slat"}]}}})");
        Write("scenes/yard.json", kScene);
    }
    // The stream is a temporary, so the file is flushed and closed before the next statement reads
    // it.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_.Path() / rel) << text; }
    fs::path File() const { return dir_.Path() / "scenes/yard.json"; }

    // A host on the editor's text, as the view keeps one.
    bool Open(SceneEditor& editor, Host& host) {
        HostOptions o;
        o.contentDir = dir_.Path();
        o.temporarySave = true;
        std::string error;
        // The order is fixed: the editor needs the settings that Init loads, and LoadInto needs
        // the text that Open has read. The chain stops at the first failure, so error holds the
        // reason of the step that failed.
        const bool ok = host.Init(o, error) && editor.Open(File(), host.settings(), error) &&
                        editor.LoadInto(host, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }

    eng::testing::TempDir dir_;
};

// Gives the root at a position that matches the entry's index in "objects". A position past the
// end throws instead of giving a wrong object.
eng::Entity* Root(Host& host, size_t i) {
    return host.world().roots().at(i);
}

TEST_F(SceneEditorTest, EachEditChangesOnlyItsOwnEntry) {
    using Edit = std::function<bool(SceneEditor&, Host&, std::string & made, std::string & reason)>;
    // Makes an edit that sets one MeshRenderer field, with the value given as JSON text. An empty
    // child name means the root itself. The inner lambda captures by value because it runs long
    // after these parameters are gone.
    auto field = [](size_t root, const char* child, const char* name, const char* value) -> Edit {
        return [=](SceneEditor& ed, Host& h, std::string&, std::string& reason) {
            eng::Entity* e = Root(h, root);
            if (*child) e = e->FindChild(child);
            return ed.SetField(h.loader(), *e, *e->Get<eng::MeshRenderer>(), name, eng::Json::parse(value),
                               reason);
        };
    };
    auto pose = [](size_t root, eng::Vec3 at, eng::Vec3 turn) -> Edit {
        return [=](SceneEditor& ed, Host& h, std::string&, std::string& reason) {
            return ed.SetPose(h.loader(), *Root(h, root), at, turn, reason);
        };
    };
    struct Case {
        const char* name;
        Edit edit;
        const char* from;  // the one stretch of the file that changes
        const char* to;
        const char* made;  // the new entry's pointer, if any
    };
    // Where an edit lands depends on how the object came to be. Something written out in the scene
    // has its own entry changed or extended. A part of a template copy has no entry in this file,
    // so the value goes into the copy's "override", keyed by the path within the copy:
    // "Lid/MeshRenderer.size" for the Lid and plain "MeshRenderer.size" for the copy's root.
    const Case cases[] = {
        {"a field of the object's own entry", field(0, "", "size", "[4, 1, 1]"), R"("size": [2, 1, 1])",
         R"("size": [4, 1, 1])", ""},
        {"a field the entry lacks", field(0, "", "color", "[1, 0.5, 0, 1]"), R"("size": [2, 1, 1] })",
         R"("size": [2, 1, 1], "color": [1, 0.5, 0, 1] })", ""},
        {"a nested child without an id", field(0, "Handle", "size", "[0.25, 0.25, 0.25]"),
         R"({ "type": "MeshRenderer" })", R"({ "type": "MeshRenderer", "size": [0.25, 0.25, 0.25] })", ""},
        {"inside a template copy: an override", field(1, "Lid", "size", "[5, 5, 5]"),
         R"("name": "Crate A" })", R"("name": "Crate A", "override": {"Lid/MeshRenderer.size": [5, 5, 5]} })",
         ""},
        {"a template copy's root: its override", field(2, "", "size", "[6, 6, 6]"),
         R"("MeshRenderer.size": [3, 3, 3])", R"("MeshRenderer.size": [6, 6, 6])", ""},
        {"the right-hand of two same-named siblings moved", pose(4, {3.25f, 0, 12}, {0, 0, 0}),
         R"("position": [3.2, 0, 10])", R"("position": [3.25, 0, 12])", ""},
        {"the left-hand one turned", pose(3, {-3.2f, 0, 10}, {0, 90, 0}), R"("position": [-3.2, 0, 10] })",
         R"("position": [-3.2, 0, 10], "rotation": [0, 90, 0] })", ""},
        {"duplicated: its id renamed in the copy",
         [](SceneEditor& ed, Host& h, std::string& made, std::string& reason) {
             // The copy is placed right after the original, which makes it /objects/1 and moves
             // the later entries down by one. Ids must stay distinct, so "box" becomes "box-2".
             return ed.Duplicate(h.loader(), *Root(h, 0), made, reason);
         },
         R"("children": [ { "name": "Handle", "components": [ { "type": "MeshRenderer" } ] } ] },)",
         R"("children": [ { "name": "Handle", "components": [ { "type": "MeshRenderer" } ] } ] },
    { "id": "box-2", "name": "Box",
      "components": [
        { "type": "MeshRenderer", "size": [2, 1, 1] }
      ],
      "children": [ { "name": "Handle", "components": [ { "type": "MeshRenderer" } ] } ] },)",
         "/objects/1"},
        {"the right-hand sibling deleted",
         [](SceneEditor& ed, Host& h, std::string&, std::string& reason) {
             // The comma before the entry has to go with it, as JSON allows none after the last
             // element.
             return ed.Delete(h.loader(), *Root(h, 4), reason);
         },
         R"(,
    { "name": "Obstacle", "position": [3.2, 0, 10] })",
         "", ""},
        {"added from a template",
         [](SceneEditor& ed, Host&, std::string& made, std::string& reason) {
             // A new entry goes to the end of the list: five objects hold the indexes 0 to 4, so
             // this one is /objects/5.
             return ed.Add("Crate", {1, 0, 2.5f}, made, reason);
         },
         R"({ "name": "Obstacle", "position": [3.2, 0, 10] })",
         R"({ "name": "Obstacle", "position": [3.2, 0, 10] },
    {"template": "Crate", "position": [1, 0, 2.5]})",
         "/objects/5"},
    };
    // Each case opens its own editor and host, so that no edit builds on the one before and each
    // result can be compared with kScene.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneEditor editor;
        Host host;
        ASSERT_TRUE(Open(editor, host));
        std::string made, reason;
        ASSERT_TRUE(c.edit(editor, host, made, reason)) << reason;
        EXPECT_EQ(editor.text(), Replaced(kScene, c.from, c.to));
        EXPECT_EQ(made, c.made);
        // The new text loads, and a new entry is found where the edit says.
        Host again;
        // A second host is used because the first one's world was loaded from the text before the
        // edit.
        ASSERT_TRUE(again.Init(Throwaway(dir_.Path()), reason)) << reason;
        ASSERT_TRUE(editor.LoadInto(again, reason)) << reason;
        if (*c.made) {
            EXPECT_NE(EntityAt(again.world(), again.loader(), c.made), nullptr);
        }
        EXPECT_TRUE(editor.dirty());
        EXPECT_EQ(Read(File()), kScene) << "nothing is written before a save";
    }
}

TEST_F(SceneEditorTest, WhatTheFileCannotSayIsRefusedAndTheTextKept) {
    SceneEditor editor;
    Host host;
    ASSERT_TRUE(Open(editor, host));
    eng::World& world = host.world();
    // What a pool hands out: a copy made while the scene runs, children and all.
    eng::Entity& pooled = world.Copy(*world.templates().at(0), Root(host, 0));
    struct Case {
        const char* name;
        eng::Entity* object;
        bool move;
        const char* reason;
    };
    // The template's children are Lid, Slat and Slat, so Child(2) is the second Slat. The file
    // addresses parts of a copy by name, and that name does not single it out.
    const Case cases[] = {
        {"a pooled copy", &pooled, false, "made while the scene ran"},
        {"a child of a pooled copy", pooled.FindChild("Lid"), false, "made while the scene ran"},
        {"a template in an included file", world.templates().at(0), false,
         "is written in templates/parts.json"},
        {"the second of two same-named parts of a copy", Root(host, 1)->Child(2), false,
         "shares its name with a sibling"},
        {"a part of a template copy moved", Root(host, 1)->FindChild("Lid"), true, "part of a template copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.object, nullptr);
        std::string reason, made;
        eng::Component* r = c.object->Get<eng::MeshRenderer>();
        // Picks the kind of edit that the object allows: a pose where the case asks for a move, a
        // field where there is a MeshRenderer, and otherwise a duplicate. Only the Slat, which has
        // no components, reaches the last branch.
        const bool done =
            c.move ? editor.SetPose(host.loader(), *c.object, eng::Vec3(1), eng::Vec3(0), reason)
            : r ? editor.SetField(host.loader(), *c.object, *r, "size", eng::Json::parse("[1, 2, 3]"), reason)
                : editor.Duplicate(host.loader(), *c.object, made, reason);
        EXPECT_FALSE(done);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_EQ(editor.text(), kScene);
    }
    std::string message;
    // The refused edits left no trace, so there is nothing to save, and Save reports that as a
    // failure instead of rewriting the file.
    EXPECT_FALSE(editor.Save(message));
    EXPECT_EQ(message, "no edits to write");
    EXPECT_EQ(Read(File()), kScene);
}

TEST_F(SceneEditorTest, UndoRedoAndSaveKeepEveryTextAndOnlyWriteOneThatLoads) {
    // Gives the left Obstacle a renderer and adds an entry after it that refers to the box by id.
    // The added entry takes root 4, so the right Obstacle is now root 5.
    Write("scenes/yard.json", Replaced(kScene, R"({ "name": "Obstacle", "position": [-3.2, 0, 10] })",
                                       R"({ "name": "Obstacle", "position": [-3.2, 0, 10],
      "components": [ { "type": "MeshRenderer", "size": [1, 1, 1] } ] },
    { "name": "Points At Box", "components": [ { "type": "IKRig", "target": { "ref": "box" } } ] })"));
    SceneEditor editor;
    Host host;
    ASSERT_TRUE(Open(editor, host));
    std::string error;
    const HostOptions o = Throwaway(dir_.Path());
    const std::string original = editor.text();
    // Holds the text at each stage: 0 as opened, 1 after the box has moved, 2 after the right
    // Obstacle has moved as well. Undo and redo must land on exactly these.
    std::vector<std::string> texts{original};
    std::string reason, what;
    // Two edits, each on a world loaded from the text before it.
    ASSERT_TRUE(editor.SetPose(host.loader(), *Root(host, 0), {0, 0, 5}, {0, 0, 0}, reason)) << reason;
    texts.push_back(editor.text());
    // The first world still shows the scene as it was before the first move, so the second edit
    // gets a world loaded from the current text.
    Host second;
    ASSERT_TRUE(second.Init(o, error) && editor.LoadInto(second, error)) << error;
    ASSERT_TRUE(editor.SetPose(second.loader(), *Root(second, 5), {3, 0, 10}, {0, 15, 0}, reason)) << reason;
    texts.push_back(editor.text());

    ASSERT_TRUE(editor.Undo(what));
    // Undo names the edit it took back, here the later of the two.
    EXPECT_EQ(what, "moved Obstacle");
    EXPECT_EQ(editor.text(), texts[1]);
    ASSERT_TRUE(editor.Undo(what));
    EXPECT_EQ(editor.text(), texts[0]);
    // Back at the text that was opened, the editor has nothing left to write, although redo steps
    // remain.
    EXPECT_FALSE(editor.dirty());
    EXPECT_FALSE(editor.Undo(what));
    ASSERT_TRUE(editor.Redo(what));
    ASSERT_TRUE(editor.Redo(what));
    EXPECT_EQ(editor.text(), texts[2]);
    EXPECT_FALSE(editor.Redo(what));

    // A delete that would leave a reference dangling is refused at once.
    Host third;
    ASSERT_TRUE(third.Init(o, error) && editor.LoadInto(third, error)) << error;
    // Without the box the IKRig's target would name an id that no longer exists. The refusal
    // carries the loader's own message and leaves the text as it was.
    EXPECT_FALSE(editor.Delete(third.loader(), *Root(third, 0), reason));
    EXPECT_NE(reason.find("not done, the file would not load: scenes/yard.json: "), std::string::npos)
        << reason;
    EXPECT_NE(reason.find("no object with id 'box'"), std::string::npos) << reason;
    EXPECT_EQ(editor.text(), texts[2]);

    // The save writes the text beside the file and renames it; a file changed on disk is kept.
    std::string message;
    ASSERT_TRUE(editor.Save(message)) << message;
    EXPECT_EQ(message, "written to scenes/yard.json");
    EXPECT_EQ(Read(File()), texts[2]);
    // The file beside the target must be gone after the rename, or each save would leave one
    // behind.
    EXPECT_FALSE(fs::exists(File().string() + ".writing"));
    EXPECT_FALSE(editor.dirty());
    // The undo after the save gives the editor something to write again; without it Save would
    // stop at "no edits to write" and never get to comparing the file on disk.
    ASSERT_TRUE(editor.Undo(what));
    Write("scenes/yard.json", "{\"objects\": []}");
    EXPECT_FALSE(editor.Save(message));
    EXPECT_NE(message.find("changed on disk"), std::string::npos) << message;
    EXPECT_EQ(Read(File()), "{\"objects\": []}");
}

// A shipped level: its pooled grunts are refused, a gate found by its place is written, and
// the save says where the generated file comes from.
TEST(SceneEditorLevel, APooledCopyIsRefusedAndAGeneratedFileSaysWhereItComesFrom) {
    eng::testing::TempDir dir;
    const fs::path root = dir.Path() / "repo";
    // Lays out the content next to a tools directory with a generator script, because the note
    // expected at the end names that script by its path from their common parent. Working on a
    // copy keeps the shipped level unchanged.
    fs::create_directories(root / "tools" / "levels");
    fs::copy(DefaultContentDir(), root / "content", fs::copy_options::recursive);
    std::ofstream(root / "tools" / "levels" / "make_levels.py") << "# stands in for the generator\n";
    Host host;
    SceneEditor editor;
    std::string error;
    ASSERT_TRUE(host.Init(Throwaway(root / "content"), error)) << error;
    ASSERT_TRUE(editor.Open(root / "content/scenes/level-1.json", host.settings(), error)) << error;
    ASSERT_TRUE(editor.LoadInto(host, error)) << error;
    const std::string before = editor.text();
    host.Step();  // the pools fill as the scene starts
    eng::Entity* grunt = nullptr;
    host.world().Visit([&](eng::Entity& e) {
        // A pooled grunt is known by having no origin, that is, no entry in the file that it was
        // loaded from. It must also have a component, since the edit below sets a field on the
        // first one.
        if (e.name() == "Grunt" && !e.components().empty() && !host.loader().OriginOf(e)) grunt = &e;
        return grunt != nullptr;
    });
    ASSERT_NE(grunt, nullptr) << "the level pools grunts";
    std::string reason;
    ASSERT_FALSE(grunt->components().empty());
    EXPECT_FALSE(
        editor.SetField(host.loader(), *grunt, *grunt->components().front(), "enabled", false, reason));
    EXPECT_NE(reason.find("pooled or spawned copy"), std::string::npos) << reason;
    EXPECT_EQ(editor.text(), before);

    // Looked up by id, not by name, so it is certain which gate is edited.
    eng::Entity* gate = host.loader().ids().at("gate1").Get();
    ASSERT_NE(gate, nullptr);
    const eng::Vec3 at = gate->transform().localPosition();
    ASSERT_TRUE(editor.SetPose(host.loader(), *gate, at + eng::Vec3(0.25f, 0, 0), {0, 0, 0}, reason))
        << reason;
    std::string message;
    ASSERT_TRUE(editor.Save(message)) << message;
    // The note follows the confirmation in the same message: the save goes through, and the user
    // also learns which script makes the file.
    EXPECT_NE(message.find("written to scenes/level-1.json; note: scenes/level-1.json is made by "
                           "tools/levels/make_levels.py"),
              std::string::npos)
        << message;
}

}  // namespace
}  // namespace app
