// Values the engine cannot work with are refused when the scene loads, naming the field;
// values right at the edge of each range load and run with the engine's systems installed.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/scene/scene_loader.h"

namespace eng {
namespace {

// Both tests share this setup: types registered, a content directory that exists, and layer 0
// named, after which a SceneLoader built from settings_ reads scenes held in strings.
class SceneRangesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Runs before any load because the scenes name their component types as plain strings. It
        // runs again for the second test, so registering has to stand being repeated on what
        // Types() returns.
        RegisterEngineTypes(Types());
        settings_.contentDir = std::filesystem::temp_directory_path();
        settings_.layers[0] = "Default";
    }
    // A scene with one object carrying the given components.
    static std::string Scene(const std::string& components) {
        return R"({"objects": [{"id": "o", "name": "O", "components": [)" + components + "]}]}";
    }
    ProjectSettings settings_;
};

TEST_F(SceneRangesTest, OutOfRangeValuesAreRefusedAtLoad) {
    struct Case {
        const char* components;
        // Matched as a substring, so a case may leave out the leading path or the "got" part. The
        // first case spells out the whole path once.
        const char* message;
    };
    // Bounds come in two kinds: mass and nearClipPlane exclude 0, while radius, size and duration
    // accept it. Paths count array entries from 0, so a bad third size is size/2 and a bad second
    // feedback is feedbacks/1. A kinematic body gets no exemption from the mass rule.
    const Case cases[] = {
        {R"({"type": "Rigidbody", "mass": 0})", "/objects/0/components/0/mass: must be above 0, got 0"},
        {R"({"type": "Rigidbody", "mass": -2, "isKinematic": true})", "mass: must be above 0, got -2"},
        {R"({"type": "SphereCollider", "radius": -1})", "radius: must be at least 0, got -1"},
        {R"({"type": "BoxCollider", "size": [1, 1, -1]})", "size/2: must be at least 0, got -1"},
        {R"({"type": "CapsuleCollider", "direction": 3})", "direction: must be 0 to 2, got 3"},
        {R"({"type": "CapsuleCollider", "height": -0.5})", "height: must be at least 0, got -0.5"},
        {R"({"type": "Camera", "fieldOfView": 180})", "fieldOfView: must be above 0 and below 180, got 180"},
        {R"({"type": "Camera", "nearClipPlane": 0})", "nearClipPlane: must be above 0, got 0"},
        {R"({"type": "VirtualCamera", "lens": {"fieldOfView": 0}})", "lens/fieldOfView: must be above 0"},
        {R"({"type": "CanvasGroup", "alpha": 1.5})", "alpha: must be 0 to 1, got 1.5"},
        {R"({"type": "UiCanvas", "referenceResolution": [0, 1920]})",
         "referenceResolution/0: must be above 0"},
        {R"({"type": "AudioSource", "volume": -0.1})", "volume: must be 0 to 1, got -0.1"},
        {R"({"type": "ParticleEffect", "duration": -1})", "duration: must be at least 0, got -1"},
        {R"({"type": "FeedbackPlayer", "feedbacks": [{"delay": 0}, {"duration": -3}]})",
         "feedbacks/1/duration: must be at least 0, got -3"},
        {R"({"type": "Animator", "states": [{"name": "Run", "clipLength": -1}]})",
         "states/0/clipLength: must be at least 0, got -1"},
    };
    SceneLoader loader(settings_);
    for (const Case& c : cases) {
        // A new world for each case keeps a refused scene from affecting the next one.
        World world;
        InstallEngineSystems(world);
        std::string error;
        EXPECT_FALSE(loader.LoadText(world, Scene(c.components), "scenes/r.json", "R", error))
            << c.components;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.components << ": " << error;
        // Besides the field, the error has to say where it is: the object is named by its id "o",
        // not by its name "O".
        EXPECT_NE(error.find("(line 1, object 'o')"), std::string::npos) << error;
    }
}

TEST_F(SceneRangesTest, ValuesAtTheEdgeLoadAndRun) {
    // For an excluded bound the value sits just inside it (mass 1e-6, field of view 179.9); for an
    // included one it is the bound itself (radius 0, alpha 0, volume 1, direction 0 and 2).
    const char* cases[] = {
        R"({"type": "Rigidbody", "mass": 1e-6}, {"type": "SphereCollider", "radius": 0})",
        R"({"type": "Rigidbody", "mass": 1e-6, "isKinematic": true}, {"type": "BoxCollider", "size": [0, 0, 0]})",
        R"({"type": "CapsuleCollider", "direction": 2, "height": 0, "radius": 0})",
        R"({"type": "CapsuleCollider", "direction": 0})",
        R"({"type": "Camera", "fieldOfView": 179.9, "nearClipPlane": 1e-4, "farClipPlane": 1e-3})",
        R"({"type": "CanvasGroup", "alpha": 0}, {"type": "AudioSource", "volume": 1})",
    };
    SceneLoader loader(settings_);
    for (const char* c : cases) {
        World world;
        InstallEngineSystems(world);
        std::string error;
        // ASSERT rather than EXPECT, so a scene that failed to load is never stepped.
        ASSERT_TRUE(loader.LoadText(world, Scene(c), "scenes/r.json", "R", error)) << c << ": " << error;
        // Nothing is checked afterwards: the point is that the installed systems get through three
        // steps with these values, such as a tiny mass on a sphere of radius 0.
        for (int i = 0; i < 3; ++i) world.Frame(1.0 / 60);
    }
}

}  // namespace
}  // namespace eng
