#pragma once
// The flow tests' level with the powers added, loaded through the scene loader as a level file is:
// the meter gets its bar and five buttons, the rig's camera a noise part (for the missile's shake),
// the ground the "Floor" tag, and the four launchers stand at the end of the file, after the game
// manager that looks them up. The strike templates carry round test values. Enemies, titans and
// plain obstacles are added by code.
#include <gtest/gtest.h>

#include <string>

#include "../flow/test_level.h"
#include "app/host/host.h"
#include "enemies/normal_enemy.h"
#include "enemies/skinned_mesh_renderer.h"
#include "enemies/titan_enemy.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/physics/collider.h"
#include "platform/presentation/animator.h"
#include "platform/scene/scene_loader.h"
#include "powers/super_power_slider.h"
#include "squad/animation_manager.h"
#include "squad/formation.h"
#include "squad/player_base.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"

namespace powers_test {

inline constexpr double kFrame = 1.0 / 60;
inline constexpr int kEnemyLayer = 12;

// Strike templates, launchers and meter parts added to the flow tests' level.
inline eng::Json PowersScene() {
    eng::Json scene = eng::Json::parse(flow_test::kTestLevel);
    eng::Json& templates = scene["templates"];
    templates["Weight"] = eng::Json::parse(R"({"name": "Weight", "components": [
        {"type": "WeightDrop", "cracks": [{"ref": "c0"}, {"ref": "c1"}, {"ref": "c2"}]},
        {"type": "Rigidbody", "mass": 50, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
        {"type": "BoxCollider", "size": [2, 2, 2]}],
      "children": [{"id": "c0", "name": "Crack0"}, {"id": "c1", "name": "Crack1"}, {"id": "c2", "name": "Crack2"}]})");
    templates["Blast"] = eng::Json::parse(R"({"name": "Blast", "components": [{"type": "ParticleEffect"}]})");
    templates["Missile"] = eng::Json::parse(R"({"name": "Missile", "components": [
        {"type": "Missile", "speedFactor": 20, "groundLayer": ["Ground"], "explosion": {"template": "Blast"}},
        {"type": "Rigidbody", "useGravity": false},
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.5}]})");
    templates["Timber"] = eng::Json::parse(R"({"name": "Timber", "components": [
        {"type": "Timber", "speedFactor": 6},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "isTrigger": true, "size": [8, 1, 1], "center": [0, 0.5, 0]}]})");
    templates["Blade"] = eng::Json::parse(R"({"name": "Blade", "components": [
        {"type": "HellBlade", "speedFactor": 6},
        {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
        {"type": "BoxCollider", "isTrigger": true, "size": [8, 2, 1], "center": [0, 1, 0]}]})");
    // The rig's camera shakes through its noise.
    templates["Rig"]["children"][0]["children"][0]["components"].push_back({{"type", "VirtualCameraNoise"}});

    eng::Json& objects = scene["objects"];
    for (eng::Json& object : objects) {
        if (object["id"] == "ground") object["tag"] = "Floor";
        if (object["id"] != "ui") continue;
        for (eng::Json& page : object["children"]) {
            if (page["id"] != "hud") continue;
            eng::Json& meter = page["children"][0];
            eng::Json& slider = meter["components"][0];
            slider["spSlider"] = {{"ref", "bar"}};
            slider["spButtons"] = eng::Json::array();
            slider["glows"] = eng::Json::array();
            meter["children"].push_back(eng::Json::parse(
                R"({"id": "bar", "name": "Bar", "components": [{"type": "Slider", "minValue": 0, "maxValue": 5}]})"));
            for (int i = 0; i < 5; ++i) {
                const std::string id = "button" + std::to_string(i);
                slider["spButtons"].push_back({{"ref", id}});
                slider["glows"].push_back({{"ref", id + "/Glow"}});
                meter["children"].push_back({{"id", id},
                                             {"name", id},
                                             {"components", eng::Json::parse(R"([{"type": "Button"}])")},
                                             {"children", eng::Json::parse(R"([
                    {"name": "Glow", "components": [{"type": "ParticleEffect"}]},
                    {"name": "Feedback", "components": [{"type": "FeedbackPlayer"}]}])")}});
            }
        }
    }
    objects.push_back(eng::Json::parse(R"({"id": "launchers", "name": "Launchers", "children": [
        {"name": "Weights", "components": [{"type": "WeightDropLauncher", "weightPrefab": {"template": "Weight"}}]},
        {"name": "Missiles", "components": [{"type": "MissileLauncher", "missilePrefab": {"template": "Missile"}}]},
        {"name": "Timbers", "components": [{"type": "TimberLauncher", "timberPrefab": {"template": "Timber"}}]},
        {"name": "Blades", "components": [{"type": "HellBladeLauncher", "hellBladePrefab": {"template": "Blade"}}]}]})"));
    return scene;
}

class PowersLevel : public ::testing::Test {
  protected:
    PowersLevel() : loader_(Settings()) {
        app::RegisterAllTypes();
        loader_.Attach(world);
        eng::InstallEngineSystems(world);
    }

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(loader_.LoadText(world, PowersScene().dump(), "powers-level.json", "Level 1", error))
            << error;
        Frames(1);  // pools built, first frames run
        // The run as the menu's start button leaves it: heads-up display open, time running.
        KT::UI::UI_Manager& ui = *KT::UI::UI_Manager::instance.Get();
        ui.OpenPage(ui.GetPageOfType<HUDPage>());
        world.time().timeScale = 1;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    eng::Entity& Object(const std::string& id) { return *loader_.ids().at(id).Get(); }
    GameManager& game() { return *GameManager::instance.Get(); }
    GameData& data() { return *GameData::instance.Get(); }
    eng::Entity& rig() { return *game().mainPlayer.Get(); }
    SuperPower_Slider& meter() { return *Object("meter").Get<SuperPower_Slider>(); }
    eng::Button& button(int i) { return *Object("button" + std::to_string(i)).Get<eng::Button>(); }

    // An enemy of kind E standing (or floating) at `at`: a kinematic body with a solid capsule, an
    // animator with the states the enemies use, and a one-material skin; registered as live.
    template <class E = Normal_Enemy>
    E& AddEnemy(const std::string& name, eng::Vec3 at, float maxHealth = 4) {
        eng::Entity& e = world.Create(name);
        e.SetActive(false);  // creation steps wait for the fields
        e.transform().SetPosition(at);
        e.SetTag("Enemy");
        e.SetLayer(kEnemyLayer);
        e.Add<eng::Rigidbody>().isKinematic = true;
        eng::CapsuleCollider& capsule = e.Add<eng::CapsuleCollider>();
        capsule.radius = 0.3f;
        capsule.height = 1.8f;
        eng::Animator& animator = e.Add<eng::Animator>();
        for (const char* state : {"Run", "Die", "Fall"}) animator.states.push_back(eng::AnimatorState{state});
        e.Add<AnimationManager>();
        SkinnedMeshRenderer& skin = e.Add<SkinnedMeshRenderer>();
        skin.materials = {eng::Color{}};
        E& enemy = e.Add<E>();
        enemy.maxHealth = maxHealth;
        enemy.skinnedMesh = &skin;
        e.SetActive(true);
        data().allEnemies.emplace_back(&enemy);
        return enemy;
    }

    // A solid box with no enemy on it.
    eng::Entity& AddPost(const std::string& name, eng::Vec3 at) {
        eng::Entity& e = world.Create(name);
        e.transform().SetPosition(at);
        e.Add<eng::BoxCollider>().size = eng::Vec3(0.5f, 2, 0.5f);
        return e;
    }

    static eng::ProjectSettings Settings() {
        eng::ProjectSettings s;
        s.layers[8] = "Ground";
        s.layers[kEnemyLayer] = "Enemies";
        s.tags = {"Untagged", "MainCamera", "Player", "Enemy", "Titan", "Floor"};
        return s;
    }

    flow_test::ScopedSave save_;
    eng::World world;
    eng::SceneLoader loader_;
};

}  // namespace powers_test
