#pragma once
// The squad's level (tests/squad) with what the track objects reach besides: the camera manager
// with the squad's and the end-of-level cameras, the heads-up meter and the win page, the curves
// store, and builders for ordinary enemies and titans.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../platform/persist/save_temp_dir.h"
#include "../squad/squad_fixture.h"
#include "camera/camera_manager.h"
#include "enemies/normal_enemy.h"
#include "enemies/titan_enemy.h"
#include "flow/anim_curves.h"
#include "platform/core/reflect.h"
#include "platform/persist/default_save.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/virtual_camera.h"
#include "platform/presentation/virtual_camera_parts.h"
#include "platform/ui/ui_slider.h"
#include "powers/super_power_slider.h"
#include "ui/hud_page.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"

namespace track_testing {

using squad_testing::kFrame;
using squad_testing::kSquadLayer;
inline constexpr int kEnemyLayer = 12;
inline constexpr int kPropLayer = 13;
inline constexpr float kJumpHeight = 0.5f;
// Far off the squad's path: triggers there are entered only when a test says so.
inline const eng::Vec3 kAside{100, 0, 0};

class TrackLevel : public squad_testing::SquadLevel {
  public:
    // The cameras and the UI come first: the game manager hands the rig's camera over on
    // creation, and members reach the meter through the UI manager.
    void BuildTrack(const squad_testing::LevelOptions& options = {}) {
        eng::SetDefaultSavePath(saveDir / "save.db");
        world.layerNames[kEnemyLayer] = "Enemies";
        world.layerNames[kPropLayer] = "Props";
        world.noInteraction.emplace_back("Squad", "Props");

        eng::Entity& cam = world.Create("PlayerCam");
        vcam = &cam.Add<eng::VirtualCamera>();
        cam.Add<eng::VirtualCameraBody>();
        aim = &cam.Add<eng::VirtualCameraAim>();
        noise = &cam.Add<eng::VirtualCameraNoise>();
        offset = &cam.Add<eng::CameraOffsetExtension>();
        endCam = &world.Create("EndCam").Add<eng::VirtualCamera>();
        eng::Entity& cameraObject = world.Create("CameraManager");
        cameraObject.SetActive(false);
        cameras = &cameraObject.Add<CameraManager>();
        cameras->vcam_EndGame = endCam;
        for (float* half : {&cameras->offsetDurationVault, &cameras->offsetDurationBigJump,
                            &cameras->offsetDurationSlide, &cameras->offsetDurationGap})
            *half = 0.5f;
        cameras->xOffsetBigJump = 0.3f;
        cameras->yOffsetSlide = -0.4f;
        cameras->zOffsetGap = 2;
        cameras->dutchVault = 8;
        cameraObject.SetActive(true);
        cameras->SubscribePlayerVcam(vcam);

        eng::Entity& ui = world.Create("UI");
        ui.SetActive(false);
        eng::Entity& hudObject = world.Create("HUD", &ui);
        eng::Entity& meterObject = world.Create("Meter", &hudObject);
        eng::Slider& bar = meterObject.Add<eng::Slider>();
        bar.SetMaxValue(100);
        meter = &meterObject.Add<SuperPower_Slider>();
        meter->spSlider = &bar;
        hudObject.Add<HUDPage>().superPowerManager = meter;
        winPage = &world.Create("Win", &ui).Add<WinPage>();
        ui.Add<KT::UI::UI_Manager>();
        ui.SetActive(true);

        eng::Entity& curvesObject = world.Create("Curves");
        curvesObject.SetActive(false);
        AnimCurves& curves = curvesObject.Add<AnimCurves>();
        eng::NullReadContext ctx;
        // Jumps start at curve value 1 (the starting height), rise and end at 0 (the landing).
        EXPECT_FALSE(eng::SetField(curves, "jumpHeight", kJumpHeight, ctx));
        EXPECT_FALSE(eng::SetField(curves, "jumpCurves",
                                   eng::Json::array({eng::Json{{"keys", {{0, 1}, {0.5, 3}, {1, 0}}}}}), ctx));
        EXPECT_FALSE(eng::SetField(curves, "explosionCurves",
                                   eng::Json::array({eng::Json{{"keys", {{0, 0}, {1, 0}}}}}), ctx));
        curvesObject.SetActive(true);

        BuildLevel(options);
        world.time().timeScale = 1;
    }

    // An ordinary enemy on the enemy layer with a kinematic body and a trigger capsule.
    Normal_Enemy& MakeNormal(const std::string& name, eng::Vec3 at, float maxHealth = 3, float speed = 2) {
        eng::Entity& e = EnemyObject(name, at);
        Normal_Enemy& enemy = e.Add<Normal_Enemy>();
        enemy.maxHealth = maxHealth;
        enemy.enemySpeed = speed;
        enemy.explodeTime = 1;
        enemy.explodeSpeed = 4;
        e.SetActive(true);
        data->allEnemies.emplace_back(&enemy);
        return enemy;
    }

    Titan_Enemy& MakeTitan(const std::string& name, eng::Vec3 at, float maxHealth = 40, float speed = 1) {
        eng::Entity& e = EnemyObject(name, at);
        e.SetTag("Titan");
        Titan_Enemy& titan = e.Add<Titan_Enemy>();
        titan.maxHealth = maxHealth;
        titan.enemySpeed = speed;
        e.SetActive(true);
        data->allEnemies.emplace_back(&titan);
        return titan;
    }

    // Calls the trigger's enter step as the physics would for that object's collider.
    static void Enter(eng::Component& trigger, eng::Entity& who) {
        eng::Collider* c = who.Get<eng::Collider>();
        ASSERT_NE(c, nullptr) << who.name() << " has no collider";
        trigger.OnTriggerEnter(*c);
    }

    // Runs whole frames for about that many seconds.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    eng::testing::TempDir saveDir;
    eng::VirtualCamera* vcam = nullptr;
    eng::VirtualCamera* endCam = nullptr;
    eng::VirtualCameraAim* aim = nullptr;
    eng::VirtualCameraNoise* noise = nullptr;
    eng::CameraOffsetExtension* offset = nullptr;
    CameraManager* cameras = nullptr;
    SuperPower_Slider* meter = nullptr;
    WinPage* winPage = nullptr;

  private:
    eng::Entity& EnemyObject(const std::string& name, eng::Vec3 at) {
        eng::Entity& e = world.Create(name);
        e.SetActive(false);  // creation steps wait for the fields
        e.SetTag("Enemy");
        e.SetLayer(kEnemyLayer);
        e.transform().SetPosition(at);
        e.Add<eng::Rigidbody>().isKinematic = true;
        eng::CapsuleCollider& capsule = e.Add<eng::CapsuleCollider>();
        capsule.isTrigger = true;
        capsule.height = 2;
        capsule.radius = 0.4f;
        capsule.center = eng::Vec3(0, 1, 0);
        e.Add<eng::Animator>().states.push_back(eng::AnimatorState{"Run"});
        e.Add<AnimationManager>();
        return e;
    }
};

class TrackFixture : public ::testing::Test, public TrackLevel {};

}  // namespace track_testing
