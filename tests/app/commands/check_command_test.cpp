// `squadrun check` on the shipped content and on broken copies of the first level: each fault
// comes back as its own line naming the scene, the object and what is wrong.
#include "app/commands/check_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "../../platform/persist/save_temp_dir.h"
#include "app/checks/content_check.h"
#include "app/host/host.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The parser throws on a missing or malformed file, so a broken input ends the test instead of
// yielding an empty value.
json Read(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// The whole file is laid out anew with sorted keys, so line numbers can differ from the shipped
// file. Expected texts therefore stop before the number after "line ".
void Write(const fs::path& file, const json& value) {
    std::ofstream(file) << value.dump(2);
}

// Changes the scene object with that id (top level) in place.
void EditObject(const fs::path& file, const std::string& id, const std::function<void(json&)>& edit) {
    json scene = Read(file);
    bool found = false;
    // Objects without an id read as an empty string and are passed over; children nested in other
    // objects are not searched.
    for (json& object : scene["objects"])
        if (object.value("id", "") == id) {
            edit(object);
            found = true;
        }
    // A fatal assertion returns from this helper only, which is why it must return void. The file
    // is then left as it was, and the calling test goes on with the failure recorded.
    ASSERT_TRUE(found) << "no object " << id << " in " << file;
    Write(file, scene);
}

// Removes the scene's top-level object with that id.
void DropObject(const fs::path& file, const std::string& id) {
    json scene = Read(file);
    json& objects = scene["objects"];
    const size_t before = objects.size();
    // Running from the back keeps the indexes still to be visited valid after an erase. The test
    // before the decrement ends the loop at 0 without wrapping the unsigned index, and an empty
    // list is skipped.
    for (size_t i = objects.size(); i-- > 0;)
        if (objects[i].value("id", "") == id) objects.erase(i);
    ASSERT_LT(objects.size(), before) << "no object " << id << " in " << file;
    Write(file, scene);
}

// Replaces one stretch of a content file's text.
void ReplaceText(const fs::path& file, const std::string& from, const std::string& to) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string t = text.str();
    const size_t at = t.find(from);
    // This has to come before the replace, which throws when given npos. Only the first match is
    // changed, and the rest of the text keeps its layout, unlike with Write.
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    t.replace(at, from.size(), to);
    std::ofstream(file) << t;
}

// Both streams are joined, output first, so callers can look for a finding without knowing which
// stream carried it. The exit status comes back through the reference.
std::string Check(const fs::path& content, std::vector<std::string> scenes, int& status) {
    CheckOptions o;
    o.content = content;
    o.scenes = std::move(scenes);
    std::ostringstream out, err;
    status = RunCheck(o, out, err);
    return out.str() + err.str();
}

TEST(CheckCommand, ShippedScenesPass) {
    int status = -1;
    const std::string out = Check(DefaultContentDir(), {}, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find(": no problems"), std::string::npos) << out;
}

TEST(CheckCommand, BrokenCopiesOfTheFirstLevelReportTheirFault) {
    // breakIt receives the root of a private copy of the content and may change any file in it.
    // The expected lines are substrings: their order is not checked, and further findings do not
    // fail the case.
    struct Case {
        const char* name;
        std::function<void(const fs::path& content)> breakIt;
        std::vector<std::string> lines;  // each must appear
    };
    // The path is relative, so each case joins it to the root of its own copy and leaves the
    // shipped file alone.
    const fs::path level = "scenes/level-1.json";
    const Case cases[] = {
        {"a pool removed",
         [&](const fs::path& content) {
             // Erasing from the back keeps the remaining indexes valid, and every pool with the
             // tag goes, not just the first.
             auto dropMine = [](json& pools) {
                 for (size_t i = pools.size(); i-- > 0;)
                     if (pools[i]["tag"] == "Mine") pools.erase(i);
             };
             // The pools are the template's unless the level overrides them.
             const fs::path file = content / "templates/runner-managers.json";
             json t = Read(file);
             dropMine(t["templates"]["Pools"]["components"][0]["pools"]);
             Write(file, t);
             // A level's override can carry its own pool list, which would bring the tag back, so
             // it is removed there too. Without such an override the scene is written back with
             // the same content.
             json scene = Read(content / level);
             for (json& object : scene["objects"])
                 if (object.value("id", "") == "pools" && object.contains("override") &&
                     object["override"].contains("ObjectPooler.pools"))
                     dropMine(object["override"]["ObjectPooler.pools"]);
             Write(content / level, scene);
         },
         {"Level 1: template ", "no pool for the tag \"Mine\" that the gun uses"}},
        {"a dangling reference",
         [&](const fs::path& content) {
             // The nested braces below build the JSON object {"ref": "nowhere"}, so the fault lies
             // in the id it names and not in the form of the reference.
             json scene = Read(content / level);
             for (json& object : scene["objects"])
                 if (object.value("id", "") == "gm")
                     object["override"]["GameManager.enemyParent"] = {{"ref", "nowhere"}};
             Write(content / level, scene);
         },
         {"Level 1: ", "nowhere"}},
        {"two sight volumes",
         [&](const fs::path& content) {
             // The new volume is added to the one the level already has, hence the count of 2 in
             // the expected line.
             json scene = Read(content / level);
             scene["objects"].push_back(json::parse(R"({"name": "Second Sight", "components": [
                 {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}, {"type": "EnemySight"}]})"));
             Write(content / level, scene);
         },
         {"Level 1: Second Sight: 2 enemy sight volumes (a level needs exactly one)"}},
        {"a static spawn point the manager does not list",
         [&](const fs::path& content) {
             // Only the manager's list is emptied; the spawn point stays in the scene, now with
             // nothing to start it.
             EditObject(content / level, "spawnManager",
                        [](json& o) { o["override"]["SpawnManager.staticSpawners"] = json::array(); });
         },
         {"Level 1: StaticSpawnPoint: no spawn manager lists this static spawn point: it never runs"}},
        {"a gate and a pickup beyond the steering limits",
         [&](const fs::path& content) {
             // The two objects go to opposite sides, x -9 and x 9, both far outside the steering
             // range of -2 to 2, so each end of the range is tested.
             EditObject(content / level, "gate1", [](json& o) { o["position"][0] = -9; });
             // Beside the first straight, which runs along +z from the start.
             EditObject(content / level, "ratePickup1", [](json& o) { o["position"] = {9, 0, 20}; });
         },
         {"Level 1: Gate +3: the gate spans offsets", "the squad can never reach it",
          "Level 1: Fire Rate Pickup: the pickup spans offsets"}},
        {"a corner shifted sideways off its straight",
         [&](const fs::path& content) {
             // Moving the corner to x 3 puts its centre at offset -3, so a trigger 6 wide covers
             // -6 to 0. The rig can steer up to 2, and from 0 to 2 it would miss the trigger.
             EditObject(content / level, "corner1", [](json& o) { o["position"][0] = 3; });
         },
         // Offsets run along the rig's own right, which points to -x: the rig faces the camera.
         {"Level 1: Corner Right/Trigger: the corner's trigger spans offsets -6 to 0 of its straight, but "
          "the "
          "rig steers from -2 to 2: it can run past the corner",
          "Level 1: Corner Right/Turner: the turner's waypoint starts at offset -3"}},
        {"a corner turning the wrong way",
         [&](const fs::path& content) {
             // Only the turn's direction changes; the corner keeps its place. The handover then
             // comes out at z 47, 6 short of the line at z 53 that the next straight follows.
             EditObject(content / level, "corner1",
                        [](json& o) { o["override"]["Trigger/Turn.jahat"] = "Left"; });
         },
         {"Level 1: Corner Right/Turner: the turner hands the rig over at z 47, off the next straight's line "
          "at "
          "z 53"}},
        {"a corner nowhere near the track",
         [&](const fs::path& content) {
             EditObject(content / level, "corner2", [](json& o) { o["position"] = {48, 0, 20}; });
         },
         {"Level 1: Corner Left/Trigger: no straight of the track runs into this corner: the rig never turns "
          "here"}},
        {"a pool smaller than a spawn point's limits",
         [&](const fs::path& content) {
             // The limit of 120 is set on the spawn point alone, so the pool keeps its 90 and
             // falls short by 30.
             EditObject(content / level, "staticSpawn1",
                        [](json& o) { o["override"]["Spawner/Enemy_Spawner.spawnLimit"] = 120; });
         },
         {"Level 1: ObjectPooler: the pool \"Grunt\" holds 90 but the spawners of StaticSpawnPoint may have "
          "120 out "
          "at once"}},
        {"a rig with no room to steer",
         [&](const fs::path& content) {
             // The fault sits in the shared rig template, so the expected text leaves out the
             // scene and object that would come before it. Plain numbers in braces become a JSON
             // array, here [0, 0].
             json rig = Read(content / "templates/rig.json");
             rig["templates"]["PlayerRig"]["components"][0]["AxisLimit"] = {0, 0};
             Write(content / "templates/rig.json", rig);
         },
         {"the rig's AxisLimit [0, 0] leaves a steering range of zero width: the squad cannot steer"}},
        {"an object behind every camera",
         [&](const fs::path& content) {
             // The first straight runs along +z, so z -40 lies far behind the start, where the run
             // does not bring a camera round to it.
             json scene = Read(content / level);
             scene["objects"].push_back(json::parse(R"({"name": "Lost Crate", "position": [0, 0, -40],
                 "components": [{"type": "MeshRenderer", "shape": "Box", "size": [1, 1, 1]}]})"));
             Write(content / level, scene);
         },
         {"Level 1: Lost Crate: no camera ever has this object in view"}},
        {"two finish lines",
         [&](const fs::path& content) {
             // Both finish lines are reported, the added one and the level's own, since the check
             // cannot tell which is meant to stay. The line number is left out between the two
             // expected pieces.
             json scene = Read(content / level);
             scene["objects"].push_back(
                 json::parse(R"({"id": "finish2", "name": "Second Finish", "position": [51, 0, 80],
                 "components": [{"type": "BoxCollider", "isTrigger": true}, {"type": "EndPoint"}]})"));
             Write(content / level, scene);
         },
         {"Level 1: Second Finish: 2 finish lines (a level needs exactly one) (scenes/level-1.json, line ",
          ", object 'finish2')", "Level 1: Finish Line: 2 finish lines"}},
        {"no finish line",
         [&](const fs::path& content) { DropObject(content / level, "finish"); },
         {"Level 1: no finish line (an EndPoint): the level can never be won"}},
        {"no main camera",
         [&](const fs::path& content) {
             // The camera itself stays in place; only its tag changes, which shows that the check
             // goes by the tag and not just by the component.
             ReplaceText(content / "templates/runner-managers.json", R"("tag": "MainCamera")",
                         R"("tag": "Untagged")");
         },
         {"Level 1: no main camera (a Camera on an object tagged MainCamera)"}},
        {"no save manager",
         [&](const fs::path& content) { DropObject(content / level, "store"); },
         {"Level 1: no save manager (SaveOrLoadManager)"}},
        {"a pickup past the finish and a gate behind the start",
         [&](const fs::path& content) {
             // The pickup moves beyond the end of the track. The gate changes only its z, so it
             // keeps its sideways place and is wrong only in lying behind the start.
             EditObject(content / level, "ratePickup1", [](json& o) { o["position"] = {56, 0, 100}; });
             EditObject(content / level, "gate1", [](json& o) { o["position"][2] = -10; });
         },
         {"Level 1: Fire Rate Pickup: the pickup stands 10 past the finish line: the squad stops before it "
          "(scenes/level-1.json, line ",
          ", object 'ratePickup1')", "Level 1: Gate +3: the gate stands ", " behind the rig's start"}},
        {"an enemy with no health",
         [&](const fs::path& content) {
             // The first enemy in the file with a health of 3 is changed, and the expected line
             // shows that this is Grunt.
             ReplaceText(content / "templates/enemies.json", R"("maxHealth": 3,)", R"("maxHealth": 0,)");
         },
         {"Level 1: template Grunt: the enemy's health is 0: it dies as it comes (templates/enemies.json, "
          "line "}},
        {"a Divide gate of 0 and a gate saying another number",
         [&](const fs::path& content) {
             json scene = Read(content / level);
             scene["objects"].push_back(
                 json::parse(R"({"id": "zeroGate", "template": "GateDivide", "name": "Gate /0",
                 "position": [-2.5, 0, 20], "override": {"UpgradeGate.gateFactor": 0}})"));
             // The scene must be saved before EditObject runs, because that reads the file again.
             // Saved afterwards, this older copy would undo the change to gate1.
             Write(content / level, scene);
             // The label is not touched and still says +3 while the gate now adds 5, so the two
             // disagree.
             EditObject(content / level, "gate1",
                        [](json& o) { o["override"]["UpgradeGate.gateFactor"] = 5; });
         },
         {"Level 1: Gate /0: the gate divides the squad by 0 (scenes/level-1.json, line ",
          ", object 'zeroGate')",
          "Level 1: Gate +3: the gate's label says \"+3\" but the gate adds 5 (scenes/level-1.json, line ",
          ", object 'gate1')"}},
        {"a rig running backwards by its speed",
         [&](const fs::path& content) {
             // The sign alone is turned, so the speed keeps its size and only the direction is at
             // fault.
             ReplaceText(content / "templates/rig.json", R"("moveSpeed": 3,)", R"("moveSpeed": -3,)");
         },
         {"the rig's run speed is -3: it runs away from its track", "(templates/rig.json, line "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory and a fresh copy, so the faults of one case cannot show
        // up in the next. The directory object must outlive the check, which reads from it.
        eng::testing::TempDir dir;
        const fs::path content = dir.Path() / "content";
        // The recursive option is needed because the scenes and templates lie in subdirectories,
        // which a plain copy leaves out.
        fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
        c.breakIt(content);
        int status = -1;
        const std::string out = Check(content, {"Level 1"}, status);
        EXPECT_EQ(status, 1) << out;
        for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << out;
        // The summary is expected even when faults were found, and its count is of scenes checked,
        // not of scenes that passed.
        EXPECT_NE(out.find("checked 1 scene: "), std::string::npos) << out;
    }
}

// A pool exactly as large as a spawn point's limits is large enough; one short is reported.
TEST(CheckCommand, APoolAsLargeAsItsSpawnersNeedIsEnough) {
    // The pool holds 90, so 90 is the last limit that fits and 91 the first that does not; a
    // comparison off by one would fail one of the two rounds.
    for (int limit : {90, 91}) {
        SCOPED_TRACE(limit);
        eng::testing::TempDir dir;
        const fs::path content = dir.Path() / "content";
        fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
        EditObject(content / "scenes/level-1.json", "staticSpawn1",
                   [&](json& o) { o["override"]["Spawner/Enemy_Spawner.spawnLimit"] = limit; });
        int status = -1;
        const std::string out = Check(content, {"Level 1"}, status);
        const std::string line =
            "the pool \"Grunt\" holds 90 but the spawners of StaticSpawnPoint may have " +
            std::to_string(limit) + " out at once";
        EXPECT_EQ(status, limit > 90 ? 1 : 0) << out;
        // Comparing two truth values tests both ways at once: the line must appear for 91 and must
        // be absent for 90.
        EXPECT_EQ(out.find(line) != std::string::npos, limit > 90) << out;
    }
}

// Each rule has a name and says what it finds; names are unique, so a finding names its rule.
TEST(CheckCommand, EveryRuleIsNamedAndSaysWhatItFinds) {
    std::set<std::string> names;
    for (const ContentRule& rule : ContentRules()) {
        // insert reports false in second when the name is already in the set, so a duplicate fails
        // here and is printed.
        EXPECT_TRUE(names.insert(rule.name).second) << rule.name;
        EXPECT_GT(std::string(rule.finds).size(), 10u) << rule.name;
        EXPECT_NE(rule.check, nullptr) << rule.name;
    }
}

// Every load fault of a scene is its own line; a fault inside a template that two levels include
// is listed once.
TEST(CheckCommand, EveryLoadFaultOnItsOwnLineAndTemplateFaultsOnce) {
    eng::testing::TempDir dir;
    const fs::path content = dir.Path() / "content";
    fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
    {
        std::ifstream in(content / "templates/soldiers.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string t = text.str();
        // The search text is 10 characters long, which is the count passed to replace below, and
        // the new text has the same length, so nothing after it moves. Only the first match
        // changes, leaving a single fault in the template.
        const size_t at = t.find("\"mass\": 1,");
        ASSERT_NE(at, std::string::npos);
        t.replace(at, 10, "\"mass\": 0,");
        std::ofstream(content / "templates/soldiers.json") << t;
    }
    json scene = Read(content / "scenes/level-1.json");
    // The button's target is the object itself, so the reference resolves and the only fault is
    // the argument: the integer 5 where SetText takes a string.
    scene["objects"].push_back(json::parse(R"({"id": "wired", "name": "Wired", "components": [
        {"type": "TextLabel"},
        {"type": "Button", "onClick": [{"target": {"ref": "wired"}, "call": "TextLabel.SetText", "args": [5]}]}]})"));
    Write(content / "scenes/level-1.json", scene);
    int status = -1;
    // Two levels are checked so that the template's fault is met twice; with one level the test
    // for a single listing would prove nothing.
    const std::string out = Check(content, {"Level 1", "Level 2"}, status);
    EXPECT_EQ(status, 1) << out;
    const std::string massFault = "mass: must be above 0, got 0 (line ";
    const size_t first = out.find(massFault);
    ASSERT_NE(first, std::string::npos) << out;
    // The search resumes one character past the first hit, so a second listing under either level
    // would be found.
    EXPECT_EQ(out.find(massFault, first + 1), std::string::npos) << "listed once: " << out;
    EXPECT_NE(out.find("Level 1: templates/soldiers.json: /templates/"), std::string::npos) << out;
    EXPECT_NE(out.find("Level 1: scenes/level-1.json: /objects/"), std::string::npos) << out;
    EXPECT_NE(out.find("/onClick/0/args/0: TextLabel.SetText: expected a string, got an integer"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("object 'wired')"), std::string::npos) << out;
    // The two problems are the mass and the button's argument. Neither Level 2's meeting with the
    // same template fault nor the note about checks not run adds to the count.
    EXPECT_NE(out.find("checked 2 scenes: 2 problems"), std::string::npos) << out;
    // The later checks need a loaded scene, so they are skipped with a note; otherwise their
    // silence could be taken for a pass.
    EXPECT_NE(out.find("Level 1: the content and track checks were not run: the scene does not load"),
              std::string::npos)
        << out;
}

}  // namespace
}  // namespace app
