// The player's settings and the first level's steering hint on the shipped pages: sound and
// vibration turn off from the menu and the pause page and stay off in the save file under the
// game's own keys, beside the level entries; the hint shows on level 1 until the first drag.
#include <gtest/gtest.h>

#include <optional>

#include "../app/test_host.h"
#include "app/harness/input_script.h"
#include "app/play/play_session.h"
#include "flow/save_or_load_manager.h"
#include "platform/core/world.h"
#include "platform/persist/default_save.h"
#include "platform/ui/ui_text_label.h"
#include "ui/game_settings.h"
#include "ui/steer_hint.h"

namespace {

void Play(app::Host& host, int frames, const std::string& script) {
    app::InputScript input;
    std::string error;
    ASSERT_TRUE(input.Load(script, "input.json", error)) << error;
    for (int f = 1; f <= frames; ++f) {
        host.world().input().BeginFrame();
        ASSERT_TRUE(input.Apply(uint64_t(f), host.world(), host.loader().ids(), error)) << error;
        host.Step();
    }
}

TEST(Settings, SoundAndVibrationTurnOffFromTheMenuAndThePausePageAndStayOff) {
    const struct {
        const char* page;
        const char* toggle;
        const char* key;
        std::string script;
    } rows[] = {
        {"menu", "UI/MenuPage/SoundToggle", GameSettings::kSoundKey,
         R"([{"frame": 3, "click": "SoundToggle"}])"},
        {"menu", "UI/MenuPage/VibrationToggle", GameSettings::kVibrationKey,
         R"([{"frame": 3, "click": "VibrationToggle"}])"},
        {"pause", "UI/PausePage/SoundToggle", GameSettings::kSoundKey,
         R"([{"frame": 2, "click": "StartButton"}, {"frame": 6, "click": "PauseButton"},
             {"frame": 10, "click": "UI/PausePage/SoundToggle"}])"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.page) + " " + row.key);
        app::Host host;
        ASSERT_TRUE(test_host::Start(host, "Level 1"));
        GameSettings::Reload();
        ASSERT_TRUE(GameSettings::SoundOn() && GameSettings::VibrationOn()) << "on when never set";
        Play(host, 14, row.script);
        const eng::Entity* toggle = host.world().FindPath(row.toggle);
        ASSERT_NE(toggle, nullptr);
        const std::string& text = toggle->GetInChildren<eng::TextLabel>()->text;
        EXPECT_NE(text.find("OFF"), std::string::npos) << text;
        GameSettings::Reload();  // as a new start reads it
        eng::LoadResult<bool> stored = eng::DefaultSave().Load<bool>(row.key);
        ASSERT_TRUE(stored.ok);
        EXPECT_FALSE(stored.value);
        EXPECT_FALSE(row.key == std::string(GameSettings::kSoundKey) ? GameSettings::SoundOn()
                                                                     : GameSettings::VibrationOn());
        // The level's own entries keep their keys and types.
        EXPECT_TRUE(
            eng::DefaultSave().Load<int>(SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag)).ok);
    }
    GameSettings::Reload();
}

TEST(SteerHint, ShownOnTheFirstLevelUntilTheFirstDrag) {
    app::Host host;
    ASSERT_TRUE(test_host::Start(host, "Level 1"));
    Play(host, 30, R"([{"frame": 2, "click": "StartButton"}])");
    ASSERT_NE(SteerHint::instance.Get(), nullptr);
    EXPECT_TRUE(SteerHint::instance->Shown());
    // A press without a sideways move (a tap) does not count; a drag does.
    Play(host, 30, R"([{"frame": 2, "pointer": [540, 900], "button": 0, "state": "down"},
                       {"frame": 5, "button": 0, "state": "up"}])");
    EXPECT_TRUE(SteerHint::instance->Shown()) << "a tap is no drag";
    Play(host, 30, R"([{"frame": 2, "pointer": [540, 900], "button": 0, "state": "down"},
                       {"frame": 6, "pointer": [700, 900]}, {"frame": 9, "button": 0, "state": "up"}])");
    EXPECT_FALSE(SteerHint::instance->Shown());
}

TEST(SteerHint, LaterLevelsDoNotShowIt) {
    app::Host host;
    app::HostOptions o;
    o.contentDir = app::DefaultContentDir();
    o.temporarySave = true;
    std::string error;
    ASSERT_TRUE(host.Init(o, error)) << error;
    ASSERT_TRUE(app::StoreLevel(2, host.settings(), error)) << error;
    ASSERT_TRUE(host.StartScene("Level 2", error)) << error;
    Play(host, 30, R"([{"frame": 2, "click": "StartButton"}])");
    ASSERT_NE(SteerHint::instance.Get(), nullptr);
    EXPECT_FALSE(SteerHint::instance->Shown());
}

}  // namespace
