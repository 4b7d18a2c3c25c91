// Property setters at load: after every field (whatever the keys' order), in the file's order,
// once, in the live world only (a validating build calls none), and within their ranges.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"

namespace eng {
namespace {

// A global, because the loader creates the components and a test has no way to hand them a log. It
// outlives each world, so it must be cleared before every case.
std::vector<std::string> g_sets;

// Its setters log what they see of the fields.
class PropertyProbe : public Component {
  public:
    // Sorts after "Count" and "Mode", so a loader that went through the keys alphabetically would
    // call the setters first and log size 0.
    int zSize = 0;
    EntityRef zPrefab;
    static void Describe(TypeBuilder<PropertyProbe>& t) {
        t.Field("zSize", &PropertyProbe::zSize)
            .Field("zPrefab", &PropertyProbe::zPrefab)
            .Property("Count", &PropertyProbe::Count, &PropertyProbe::SetCount, AtLeast(0))
            .Property("Mode", &PropertyProbe::Mode, &PropertyProbe::SetMode);
    }
    int Count() const { return count_; }
    void SetCount(int v) {
        // Stored and logged only when called, so a value refused by AtLeast(0) must leave no trace
        // in g_sets.
        count_ = v;
        g_sets.push_back("Count " + std::to_string(v) + Seen());
    }
    int Mode() const { return mode_; }
    void SetMode(int v) {
        mode_ = v;
        g_sets.push_back("Mode " + std::to_string(v) + Seen());
    }

  private:
    // Reads the fields at the moment a setter runs, which is what makes the order of loading
    // visible in the log.
    std::string Seen() const {
        return " (size " + std::to_string(zSize) + (zPrefab ? ", prefab" : ", no prefab") + ")";
    }
    int count_ = 0, mode_ = 0;
};

class ScenePropertiesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Types().Register<PropertyProbe>();
        g_sets.clear();
        settings_.contentDir = std::filesystem::temp_directory_path();
        settings_.layers[0] = "Default";
    }
    ProjectSettings settings_;
};

TEST_F(ScenePropertiesTest, SettersRunOnceAfterTheFieldsInTheFilesOrder) {
    struct Case {
        const char* name;
        const char* scene;
        std::vector<std::string> sets;
    };
    // The first scene puts Mode before Count, the reverse of both Describe and the alphabet, so
    // only the file's order gives the expected log. "prefab" there means the reference was
    // resolved before the setters ran. In the second, Count 5 sees size 7 although zSize is
    // written after it.
    const std::vector<Case> cases = {
        {"on a component, properties before fields",
         R"({"objects": [{"id": "p", "name": "P"}, {"name": "O", "components": [
              {"type": "PropertyProbe", "Mode": 2, "Count": 3, "zSize": 4, "zPrefab": {"ref": "p"}}]}]})",
         {"Mode 2 (size 4, prefab)", "Count 3 (size 4, prefab)"}},
        {"in an override, after the template's own",
         R"({"templates": {"T": {"components": [{"type": "PropertyProbe", "Count": 1}]}},
             "objects": [{"name": "O", "template": "T",
                          "override": {"PropertyProbe.Count": 5, "PropertyProbe.zSize": 7}}]})",
         {"Count 1 (size 0, no prefab)", "Count 5 (size 7, no prefab)"}},
    };
    SceneLoader loader(settings_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_sets.clear();
        World world;
        std::string error;
        ASSERT_TRUE(loader.LoadText(world, c.scene, "scenes/p.json", "P", error)) << error;
        // Equality of the whole list also catches a setter that runs twice, such as once for the
        // template and once for its copy.
        EXPECT_EQ(g_sets, c.sets);
    }
}

TEST_F(ScenePropertiesTest, ValidatingCallsNoSetterAndRangesAreKept) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("squadrun-props-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    settings_.contentDir = dir;
    std::ofstream(dir / "ok.json")
        << R"({"objects": [{"components": [{"type": "PropertyProbe", "Count": 2}]}]})";
    std::ofstream(dir / "bad.json")
        << R"({"objects": [{"id": "o", "components": [{"type": "PropertyProbe", "Count": -1}]}]})";
    SceneLoader loader(settings_);
    std::string error;
    // The value 2 is within range, so the empty log comes from checking alone and not from a
    // refusal.
    EXPECT_TRUE(loader.Check(dir / "ok.json", error)) << error;
    EXPECT_TRUE(g_sets.empty()) << "a check builds nothing live";
    EXPECT_FALSE(loader.Check(dir / "bad.json", error));
    EXPECT_NE(error.find(
                  "bad.json: /objects/0/components/0/Count: must be at least 0, got -1 (line 1, object 'o')"),
              std::string::npos)
        << error;
    World world;
    // LoadFile builds into a live world, where setters would run, so here the empty log is due to
    // the refused -1.
    EXPECT_FALSE(loader.LoadFile(world, dir / "bad.json", "Bad", error));
    EXPECT_TRUE(g_sets.empty()) << "a refused value reaches no setter";
    // The fixture has no TearDown, so the test removes its own folder. The checks above are EXPECT
    // and not ASSERT, so a failing one still reaches this line.
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace eng
