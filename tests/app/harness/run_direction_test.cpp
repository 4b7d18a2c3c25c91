// Every straight of every shipped level, played by the autopilot, reads the same way on screen:
// the rig's own right points to the screen's left (so a drag toward the screen's right, which moves
// the rig toward its own left, moves the squad right), the camera looks the way the squad runs,
// and the soldiers' figures, guns and the enemy sight face ahead too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <glm/geometric.hpp>
#include <string>

#include "app/host/host.h"
#include "app/play/autopilot.h"
#include "enemies/spawn_manager.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/save_or_load_manager.h"
#include "platform/core/camera.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/persist/save_file.h"
#include "platform/physics/collider.h"
#include "squad/player_base.h"
#include "squad/slide.h"
#include "weapons/gun_base.h"

namespace {

namespace fs = std::filesystem;

// What a straight shows, checked a second into it.
void CheckStraight(eng::World& world, const Slide& slide, const std::string& where) {
    SCOPED_TRACE(where);
    const eng::Transform& rig = slide.transform();
    const eng::Vec3 run = slide.RunDirection();
    const eng::Camera* camera = world.mainCamera();
    ASSERT_NE(camera, nullptr);

    // One unit more of diff moves the rig by -right: on screen that must be toward the right.
    const eng::Vec3 here = camera->WorldToScreenPoint(rig.position());
    const eng::Vec3 shifted = camera->WorldToScreenPoint(rig.position() - rig.right());
    EXPECT_GT(shifted.x - here.x, 20) << "a right drag moves the squad right on screen";
    EXPECT_GT(glm::dot(camera->transform().forward(), run), 0.5f) << "the camera looks ahead";
    EXPECT_LT(glm::dot(camera->transform().position() - rig.position(), run), 0) << "from behind";

    const Player_Base* leader = GameData::instance->allPlayers.at(0).Get();
    ASSERT_NE(leader, nullptr);
    const eng::Entity* model = leader->entity().FindChild("Model");
    ASSERT_NE(model, nullptr);
    EXPECT_GT(glm::dot(model->transform().forward(), run), 0.99f) << "the figure faces the run";
    const Gun_Base* gun = leader->currentGun.Get();
    ASSERT_NE(gun, nullptr);
    EXPECT_GT(glm::dot(gun->transform().forward(), run), 0.99f) << "the gun points ahead";
    if (const eng::Entity* muzzle = gun->muzzle.Get()) {
        EXPECT_GT(glm::dot(muzzle->transform().position() - leader->transform().position(), run), 0)
            << "the muzzle is in front of the soldier";
    }
    const eng::Entity* sight = rig.entity().FindChild("EnemySight");
    ASSERT_NE(sight, nullptr);
    const eng::BoxCollider* box = sight->Get<eng::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_GT(glm::dot(sight->transform().TransformPoint(box->center) - rig.position(), run), 5)
        << "the enemy sight looks ahead";
}

TEST(RunDirection, EveryStraightOfEveryLevelReadsRightOnScreen) {
    app::RegisterAllTypes();
    const fs::path dir = fs::temp_directory_path() / ("squadrun-run-direction-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE("Level " + std::to_string(level));
        const fs::path save = dir / ("save-" + std::to_string(level) + ".db");
        {
            eng::SaveFile file(save);
            ASSERT_TRUE(file.Save(SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag), level));
        }
        app::Host host;
        app::HostOptions o;
        o.contentDir = app::DefaultContentDir();
        o.savePath = save;
        std::string error;
        ASSERT_TRUE(host.Init(o, error)) << error;
        ASSERT_TRUE(host.StartScene("Level " + std::to_string(level), error)) << error;
        eng::World& world = host.world();
        app::Autopilot pilot(1);
        // One dynamic spawn point per straight.
        const int expected = int(SpawnManager::instance->dynamicSpawners.size());
        int straights = 0, onStraight = 0;
        for (int frame = 0; frame < 60 * 400 && straights < expected; ++frame) {
            world.input().BeginFrame();
            pilot.Drive(world);
            host.Step();
            const GameManager* gm = GameManager::instance.Get();
            const eng::Entity* rig = gm ? gm->mainPlayer.Get() : nullptr;
            const Slide* slide = rig ? rig->Get<Slide>() : nullptr;
            if (!slide || !gm->gameStarted) {
                straights = onStraight = 0;  // lost: the retry runs the straights again
                continue;
            }
            if (slide->mustStop) break;  // the finish line
            onStraight = slide->isInInterSection ? 0 : onStraight + 1;
            if (onStraight == 60) {
                ++straights;
                CheckStraight(world, *slide, "straight " + std::to_string(straights));
            }
        }
        EXPECT_EQ(straights, expected) << "not every straight was reached";
    }
    fs::remove_all(dir);
}

}  // namespace
