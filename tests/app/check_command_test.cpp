// `squadrun check` on the shipped content and on broken copies of the first level: each fault
// comes back as its own line naming the scene, the object and what is wrong.
#include "app/check_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../platform/persist/save_temp_dir.h"
#include "app/host.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json Read(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// The temporary stream closes at the end of the statement, so the file is whole on disk before the
// check reads it.
void Write(const fs::path& file, const json& value) {
    std::ofstream(file) << value.dump(2);
}

// Joins both streams, so a test can look for a line without knowing whether the command sent it to
// out or err. The exit status comes back through the last parameter.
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
    // Each case edits its own copy of the content and names pieces of text that must appear in the
    // report. Pieces are used where the full line holds details the test does not fix.
    struct Case {
        const char* name;
        std::function<void(const fs::path& content)> breakIt;
        std::vector<std::string> lines;  // each must appear
    };
    const fs::path level = "scenes/level-1.json";
    const Case cases[] = {
        {"a pool removed",
         [&](const fs::path& content) {
             auto dropMine = [](json& pools) {
                 // Counts down because erase shifts the later elements: going up would skip the
                 // pool after each one removed. The test i-- > 0 also ends cleanly on an empty
                 // list, where size() is 0.
                 for (size_t i = pools.size(); i-- > 0;)
                     if (pools[i]["tag"] == "Mine") pools.erase(i);
             };
             // The pools are the template's unless the level overrides them.
             const fs::path file = content / "templates/runner-managers.json";
             json t = Read(file);
             // On a json that is not const, operator[] inserts a missing key as null. If the
             // template were renamed, dropMine would find nothing to remove and the case would
             // fail at the status check, not here.
             dropMine(t["templates"]["Pools"]["components"][0]["pools"]);
             Write(file, t);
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
             json scene = Read(content / level);
             // Only the object with the id gm is changed. value() supplies an empty id for objects
             // without one, where a plain lookup would add the key to the scene.
             for (json& object : scene["objects"])
                 if (object.value("id", "") == "gm")
                     object["override"]["GameManager.enemyParent"] = {{"ref", "nowhere"}};
             Write(content / level, scene);
         },
         {"Level 1: ", "nowhere"}},
        {"two sight volumes",
         [&](const fs::path& content) {
             json scene = Read(content / level);
             // The level already has one sight volume, so this one makes the 2 in the expected
             // line. Its collider is included so that the count is the fault, not a volume without
             // a shape.
             scene["objects"].push_back(json::parse(R"({"name": "Second Sight", "components": [
                 {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}, {"type": "EnemySight"}]})"));
             Write(content / level, scene);
         },
         {"Level 1: Second Sight: 2 enemy sight volumes (a level needs exactly one)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one fault from showing up in the next case's report.
        eng::testing::TempDir dir;
        const fs::path content = dir.Path() / "content";
        fs::copy(DefaultContentDir(), content, fs::copy_options::recursive);
        c.breakIt(content);
        int status = -1;
        const std::string out = Check(content, {"Level 1"}, status);
        EXPECT_EQ(status, 1) << out;
        for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << out;
        EXPECT_NE(out.find("checked 1 scene: "), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace app
