// The run's figures on the win and lose pages and the level-progress bar of the heads-up display,
// on the shipped first level played by the autopilot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../app/test_host.h"
#include "app/host/host.h"
#include "app/play/autopilot.h"
#include "enemies/enemy_base.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/save_or_load_manager.h"
#include "platform/core/world.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text_label.h"
#include "squad/player_base.h"
#include "ui/level_progress.h"
#include "ui/lose_page.h"
#include "ui/run_record.h"
#include "ui/run_summary.h"
#include "ui/win_page.h"

namespace {

// The host lives on the heap so it outlasts this call. A failed start is only recorded, as an
// ASSERT needs a function returning void.
std::unique_ptr<app::Host> StartLevel1() {
    app::RegisterAllTypes();
    auto host = std::make_unique<app::Host>();
    EXPECT_TRUE(test_host::Start(*host, "Level 1"));
    return host;
}

// A missing entity fails with its path in the message. It and a missing label yield an empty
// string, so the caller's comparison fails too.
std::string TextAt(eng::World& world, const std::string& path) {
    eng::Entity* e = world.FindPath(path);
    EXPECT_NE(e, nullptr) << path;
    const eng::TextLabel* label = e ? e->Get<eng::TextLabel>() : nullptr;
    return label ? label->text : "";
}

// What the test sees of the run itself, frame by frame, to hold the record against.
struct Seen {
    int kills = 0, largest = 0;
    double seconds = 0;
    // The enemies living at the previous call. Get is tested before use, since an enemy may be
    // gone a frame later.
    std::vector<eng::Ref<Enemy_Base>> alive;

    // Call once after each step. A kill is an enemy that was alive at the previous call and still
    // exists but is no longer alive; one that vanishes in between is not counted.
    void After(eng::World& world) {
        const GameManager* game = GameManager::instance.Get();
        if (!game || !game->gameStarted) return;
        seconds += world.time().deltaTime;
        largest = std::max(largest, int(GameData::instance->allPlayers.size()));
        // Counting comes before the list is rebuilt: the new list holds only living enemies, so a
        // death is not counted again on the next frame.
        for (const auto& ref : alive)
            if (ref.Get() && !ref->isAlive) ++kills;
        std::vector<Enemy_Base*> enemies;
        world.FindAll(enemies);
        alive.clear();
        for (const Enemy_Base* e : enemies)
            if (e->isAlive) alive.emplace_back(e);
    }
};

TEST(RunFigures, TheWinPageShowsTheTimeKillsLargestSquadAndLevelOfTheRun) {
    auto host = StartLevel1();
    eng::World& world = host->world();
    app::Autopilot pilot(1);
    pilot.advanceOnWin = false;
    Seen seen;
    std::vector<float> shares;
    bool won = false;
    // At 60 frames a second this allows 150 seconds; a pilot that never wins ends in the failed
    // ASSERT below, not in an endless loop.
    for (int frame = 1; frame <= 60 * 150 && !won; ++frame) {
        world.input().BeginFrame();
        pilot.Drive(world);
        host->Step();
        won = world.FindFirst<WinPage>() != nullptr;
        // The frame that opens the win page is left out, as the record must have stopped by then.
        // A frame is about 0.017 s, so one too many would break the 1e-3 tolerance below.
        if (!won) seen.After(world);
        if (const LevelProgress* p = world.FindFirst<LevelProgress>()) shares.push_back(p->Share());
    }
    ASSERT_TRUE(won) << "the autopilot finishes the first level";
    // A fresh save plays level 1; the win has already stored the next one.
    const int level = 1;
    EXPECT_EQ(SaveOrLoadManager::instance->CurrentLevel(), 2);
    const RunRecord* run = RunRecord::instance.Get();
    ASSERT_NE(run, nullptr);
    EXPECT_GT(seen.kills, 0) << "the squad shot enemies on its way";
    EXPECT_EQ(run->Kills(), seen.kills);
    EXPECT_EQ(run->LargestSquad(), seen.largest);
    EXPECT_GT(run->LargestSquad(), 1) << "gates grew the squad";
    EXPECT_NEAR(run->Seconds(), seen.seconds, 1e-3);
    // The save already holds 2 here, so this tells the level played from the level stored.
    EXPECT_EQ(run->Level(), level);

    EXPECT_EQ(TextAt(world, "UI/WinPage/Figures/Time"), "TIME " + MinutesAndSeconds(float(seen.seconds)));
    EXPECT_EQ(TextAt(world, "UI/WinPage/Figures/Kills"), "KILLS " + std::to_string(seen.kills));
    EXPECT_EQ(TextAt(world, "UI/WinPage/Figures/Squad"), "LARGEST SQUAD " + std::to_string(seen.largest));
    EXPECT_EQ(TextAt(world, "UI/WinPage/Figures/Level"), "LEVEL " + std::to_string(level));

    // The progress bar: from the start to the finish line, never back.
    ASSERT_GT(shares.size(), 100u);
    EXPECT_LT(shares.front(), 0.05f);
    EXPECT_GT(shares.back(), 0.95f) << "the finish line is the end of the bar";
    // Equal neighbours pass, so the squad may stand still, but one step back anywhere fails.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares[shares.size() / 2], 0.2f);
    EXPECT_LT(shares[shares.size() / 2], 0.8f) << "half-way in time is somewhere in the middle";
    const eng::Slider* bar = world.FindPath("UI/HUDPage/Progress")->Get<eng::Slider>();
    EXPECT_FLOAT_EQ(bar->value(), shares.back());

    // The counting stops with the win: the run goes on behind the page, the figures do not.
    float seconds = run->Seconds();
    // The host steps on without the pilot; the comparison is exact because not even one more frame
    // may be added.
    for (int frame = 0; frame < 60; ++frame) {
        world.input().BeginFrame();
        host->Step();
    }
    EXPECT_EQ(run->Seconds(), seconds);
}

TEST(RunFigures, TheLosePageShowsTheFiguresWhenTheLeaderDies) {
    auto host = StartLevel1();
    eng::World& world = host->world();
    app::Autopilot pilot(1);
    for (int frame = 1; frame <= 300; ++frame) {
        world.input().BeginFrame();
        pilot.Drive(world);
        host->Step();
    }
    ASSERT_TRUE(GameManager::instance->gameStarted);
    ASSERT_FALSE(GameData::instance->allPlayers.empty());
    Player_Base* leader = GameData::instance->allPlayers.front().Get();
    ASSERT_NE(leader, nullptr);
    ASSERT_TRUE(leader->isLeader);
    leader->TakeDamage(1e9f);
    for (int frame = 0; frame < 5; ++frame) {
        world.input().BeginFrame();
        host->Step();
    }
    ASSERT_NE(world.FindFirst<LosePage>(), nullptr) << "the leader's death opens the lose page";
    const RunRecord* run = RunRecord::instance.Get();
    EXPECT_GT(run->Seconds(), 3.0f);
    EXPECT_EQ(TextAt(world, "UI/LosePage/Figures/Time"), "TIME " + MinutesAndSeconds(run->Seconds()));
    EXPECT_EQ(TextAt(world, "UI/LosePage/Figures/Squad"),
              "LARGEST SQUAD " + std::to_string(run->LargestSquad()));
    EXPECT_EQ(TextAt(world, "UI/LosePage/Figures/Level"), "LEVEL " + std::to_string(run->Level()));
    // Kills are not tallied separately here, so only the start of the text is checked: rfind from
    // position 0 can match nowhere but at the front.
    EXPECT_EQ(TextAt(world, "UI/LosePage/Figures/Kills").rfind("KILLS ", 0), 0u);
}

TEST(RunFigures, TimesReadAsMinutesAndSeconds) {
    struct Case {
        float seconds;
        const char* text;
    } cases[] = {{0, "0:00"},     {5.9f, "0:05"}, {59.99f, "0:59"},        {65, "1:05"},      {600, "10:00"},
                 {3599, "59:59"}, {-3, "0:00"},   {std::nanf(""), "0:00"}, {INFINITY, "0:00"}};
    // Seconds are cut, not rounded: 59.99 stays 0:59. Negative, NaN and infinite times read 0:00.
    for (const Case& c : cases) EXPECT_EQ(MinutesAndSeconds(c.seconds), c.text) << c.seconds;
}

TEST(TrackPathTest, SharesRunAlongTheStraightsAndCornersInTheOrderMet) {
    // Start at the origin, up z to (0, 10), right to (10, 10), finish at (10, 20): 30 long. The
    // corners are given out of order; y is ignored.
    TrackPath path = TrackPath::Through({0, 0, 0}, {{10, 5, 10}, {0, 0, 10}}, {10, 0, 20});
    ASSERT_FLOAT_EQ(path.Length(), 30);
    // Each share is the length covered along the path, over 30: (5, 0, 10.5) has the first
    // straight's 10 behind it plus 5 of the second, so 15 / 30. Points before the start or past
    // the finish clamp to 0 and 1.
    struct Case {
        eng::Vec3 at;
        float share;
        const char* what;
    } cases[] = {
        {{0, 0, 0}, 0, "the start"},
        {{0, 0, -5}, 0, "behind the start"},
        {{0.8f, 3, 5}, 5.0f / 30, "beside the first straight, up in the air"},
        {{5, 0, 10.5f}, 15.0f / 30, "on the second straight"},
        {{10, 0, 20}, 1, "the finish"},
        {{10, 0, 40}, 1, "past the finish"},
    };
    for (const Case& c : cases) EXPECT_NEAR(path.ShareAt(c.at), c.share, 1e-4f) << c.what;

    // Start and finish coincide, so the length is 0; the share must be a plain 0, as the NaN of 0
    // / 0 would not compare equal.
    TrackPath none = TrackPath::Through({3, 0, 3}, {}, {3, 0, 3});
    EXPECT_EQ(none.ShareAt({3, 0, 3}), 0) << "a path of no length";
}

}  // namespace
