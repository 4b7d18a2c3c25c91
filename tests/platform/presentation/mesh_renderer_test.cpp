/*
 * Loads small scenes from JSON text and checks that the mesh component takes its shape, size,
 * center and color from them, and that visibility combines the component's own enabled flag with
 * the activity of its object and parents. The fixture holds the settings and an empty world; a
 * test fills the world through Load, then looks objects up by name or path and reads their
 * component. The last test covers a shape name that is refused.
 */
#include "platform/presentation/mesh_renderer.h"

#include <gtest/gtest.h>

#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/scene/scene_loader.h"

namespace eng {
namespace {

class MeshRendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SetUp runs before each test, while the static flag keeps the registration to one per
        // process.
        static bool registered = false;
        if (!registered) RegisterEngineTypes(Types());
        registered = true;
        settings_.layers[0] = "Default";
    }
    bool Load(const char* text, std::string& error) {
        SceneLoader loader(settings_);
        return loader.LoadText(world_, text, "scenes/shapes.json", "Shapes", error);
    }
    ProjectSettings settings_;
    World world_;
};

TEST_F(MeshRendererTest, SceneSetsShapeByNameAndVisibilityFollowsFlagsAndActivity) {
    std::string error;
    ASSERT_TRUE(Load(R"({
      "objects": [
        {"name": "Pill", "components": [{"type": "MeshRenderer", "shape": "Capsule", "size": [0.6, 1.8, 0.6],
                                          "center": [0, 0.9, 0], "color": [1, 0, 0, 1]}]},
        {"name": "Plain", "components": [{"type": "MeshRenderer"}]},
        {"name": "Hidden", "components": [{"type": "MeshRenderer", "enabled": false}]},
        {"name": "Parked", "active": false, "children": [{"name": "Kid", "components": [{"type": "MeshRenderer"}]}]},
        {"name": "Holder", "components": [{"type": "MeshRenderer", "shape": "Plane"}]}
      ]})",
                     error))
        << error;
    MeshRenderer* pill = world_.FindByName("Pill")->Get<MeshRenderer>();
    EXPECT_EQ(pill->shape, MeshShape::Capsule);
    EXPECT_EQ(pill->size, Vec3(0.6f, 1.8f, 0.6f));
    EXPECT_EQ(pill->center, Vec3(0, 0.9f, 0));
    EXPECT_EQ(pill->color, (Color{1, 0, 0, 1}));

    MeshRenderer* plain = world_.FindByName("Plain")->Get<MeshRenderer>();
    EXPECT_EQ(plain->shape, MeshShape::Box) << "default shape";
    EXPECT_EQ(plain->size, Vec3(1)) << "default size";

    // Kid is enabled itself and is hidden by its inactive parent, while Hidden is turned off by
    // its own flag.
    struct Case {
        const char* path;
        bool visible;
    } cases[] = {{"Pill", true}, {"Hidden", false}, {"Parked/Kid", false}, {"Holder", true}};
    for (const Case& c : cases)
        EXPECT_EQ(world_.FindPath(c.path)->Get<MeshRenderer>()->visible(), c.visible) << c.path;

    world_.FindPath("Parked")->SetActive(true);
    EXPECT_TRUE(world_.FindPath("Parked/Kid")->Get<MeshRenderer>()->visible()) << "shown with its parent";
    world_.FindPath("Pill")->Get<MeshRenderer>()->SetEnabled(false);
    // The pointer taken at the start sees the change, since looking the component up again gives
    // the same object.
    EXPECT_FALSE(pill->visible());

    Entity& copy = world_.Copy(*world_.FindByName("Pill"), Vec3(0), Quat(1, 0, 0, 0));
    EXPECT_EQ(copy.Get<MeshRenderer>()->shape, MeshShape::Capsule) << "copies carry the shape";
    EXPECT_EQ(copy.Get<MeshRenderer>()->color, (Color{1, 0, 0, 1}));
}

TEST_F(MeshRendererTest, UnknownShapeIsAnError) {
    std::string error;
    EXPECT_FALSE(Load(
        R"({"objects": [{"name": "X", "components": [{"type": "MeshRenderer", "shape": "Cone"}]}]})", error));
    // The message has to name the faulty field, not just report failure.
    EXPECT_NE(error.find("shape"), std::string::npos) << error;
}

}  // namespace
}  // namespace eng
