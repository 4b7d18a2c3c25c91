// The run's cues, as the window and the page read them: a gate passed gives its "+4" at the squad,
// a member lost to a trap a "-N" and a red flash where it fell, kills and hits of enemies, and a
// leader killed by a trap names the trap on the lose page, and each strike launched is one cue.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "../app/test_host.h"
#include "app/harness/input_script.h"
#include "app/play/autopilot.h"
#include "app/play/play_session.h"
#include "flow/game_manager.h"
#include "platform/core/world.h"
#include "platform/presentation/effects_log.h"
#include "platform/ui/ui_text_label.h"
#include "track/upgrade_gate.h"
#include "ui/lose_page.h"
#include "ui/run_cues.h"

namespace {

struct CuedRun {
    app::Host host;
    std::vector<Cue> cues;
    uint64_t start = RunCues::LastSequence();

    // Plays `frames` frames with the script and, if asked, the autopilot; keeps the cues posted.
    void Play(int frames, const std::string& script, bool autopilot) {
        app::InputScript input;
        std::string error;
        ASSERT_TRUE(input.Load(script, "input.json", error)) << error;
        std::optional<app::Autopilot> pilot;
        if (autopilot) pilot.emplace(1);
        for (int f = 1; f <= frames; ++f) {
            host.world().input().BeginFrame();
            ASSERT_TRUE(input.Apply(uint64_t(f), host.world(), host.loader().ids(), error)) << error;
            if (pilot) pilot->Drive(host.world());
            host.Step();
        }
        cues = RunCues::Since(start);
    }
    size_t Count(CueKind kind) const {
        return size_t(std::count_if(cues.begin(), cues.end(), [&](const Cue& c) { return c.kind == kind; }));
    }
    const Cue* First(CueKind kind) const {
        for (const Cue& c : cues)
            if (c.kind == kind) return &c;
        return nullptr;
    }
};

TEST(RunCues, GatesSayWhatTheyDidAtTheSquad) {
    CuedRun run;
    ASSERT_TRUE(test_host::Start(run.host, "Level 1"));
    // The level's gates and their texts, before the run uses them up.
    std::vector<UpgradeGate*> gates;
    run.host.world().FindAll(gates, true);
    std::vector<std::pair<eng::Vec3, std::string>> texts;
    for (const UpgradeGate* g : gates)
        texts.emplace_back(g->entity().transform().position(),
                           RunCues::GateText(g->gateActionTypes, g->gateFactor));
    run.Play(400, "[]", true);  // the autopilot passes a good gate on the first straight
    const Cue* gate = run.First(CueKind::GateGood);
    ASSERT_NE(gate, nullptr);
    ASSERT_FALSE(gate->text.empty());
    EXPECT_TRUE(gate->text[0] == '+' || gate->text[0] == 'x') << gate->text;
    auto passed = std::min_element(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
        return glm::distance(a.first, gate->at) < glm::distance(b.first, gate->at);
    });
    ASSERT_NE(passed, texts.end());
    EXPECT_LT(glm::distance(passed->first, gate->at), 0.01f) << "the cue stands at a gate of the level";
    EXPECT_EQ(gate->text, passed->second) << "the text of the gate passed";
    EXPECT_GT(gate->squad.z, 0.0f) << "the squad's middle, not the origin";
    EXPECT_EQ(run.Count(CueKind::Loss), 0u) << "a good gate is no loss";
    EXPECT_GE(eng::EffectsLog::Count(eng::EffectEventKind::SoundPlay, "gate-good"), 1u);
}

TEST(RunCues, GateTextsNameTheirAction) {
    const struct {
        GateActionTypes kind;
        int factor;
        const char* text;
    } rows[] = {{GateActionTypes::Sum, 4, "+4"},
                {GateActionTypes::Multiple, 2, "x2"},
                {GateActionTypes::Divide, 2, "/2"},
                {GateActionTypes::Subtract, 3, "-3"}};
    for (const auto& r : rows) EXPECT_EQ(RunCues::GateText(r.kind, r.factor), r.text);
}

TEST(RunCues, AFightGivesHitsAndKillsWithTheirSounds) {
    CuedRun run;
    ASSERT_TRUE(test_host::Start(run.host, "Level 1"));
    run.Play(1500, "[]", true);
    EXPECT_GT(run.Count(CueKind::EnemyHit), 0u);
    EXPECT_GT(run.Count(CueKind::Kill), 0u);
    const Cue* kill = run.First(CueKind::Kill);
    ASSERT_NE(kill, nullptr);
    EXPECT_TRUE(kill->subject.Get()) << "the enemy killed";
    EXPECT_GE(eng::EffectsLog::Count(eng::EffectEventKind::SoundPlay, "kill"), 1u);
}

TEST(RunCues, ALeaderKilledByATrapIsNamedOnTheLosePage) {
    CuedRun run;
    app::HostOptions o;
    o.contentDir = app::DefaultContentDir();
    o.temporarySave = true;
    std::string error;
    ASSERT_TRUE(run.host.Init(o, error)) << error;
    ASSERT_TRUE(app::StoreLevel(2, run.host.settings(), error)) << error;
    ASSERT_TRUE(run.host.StartScene("Level 2", error)) << error;
    // Nobody steers: the squad of one runs into the trap in the middle of the first straight.
    run.Play(700, R"([{"frame": 2, "click": "StartButton"}])", false);
    eng::World& world = run.host.world();
    const LosePage* lose = world.FindFirst<LosePage>();
    ASSERT_TRUE(lose && lose->entity().activeInHierarchy()) << "the run is lost";
    ASSERT_NE(RunCues::instance.Get(), nullptr);
    EXPECT_EQ(RunCues::instance->LossCause(), "A TRAP");
    const eng::Entity* cause = world.FindPath("UI/LosePage/Cause");
    ASSERT_NE(cause, nullptr);
    EXPECT_EQ(cause->Get<eng::TextLabel>()->text, "KILLED BY A TRAP");
    const Cue* loss = run.First(CueKind::Loss);
    ASSERT_NE(loss, nullptr) << "the loss is shown where it happened";
    EXPECT_EQ(loss->text, "-1");
    EXPECT_EQ(run.Count(CueKind::MemberHit), 1u);
    ASSERT_NE(run.First(CueKind::Lose), nullptr);
    EXPECT_EQ(run.First(CueKind::Lose)->text, "A TRAP");
}

// Each strike launched is a cue of its own at the squad (the phone feels it); arming one is not.
TEST(RunCues, EachStrikeLaunchedIsACue) {
    CuedRun run;
    ASSERT_TRUE(test_host::Start(run.host, "Level 1"));
    run.Play(120, R"([{"frame": 2, "click": "StartButton"}])", false);
    GameManager* game = GameManager::instance.Get();
    ASSERT_NE(game, nullptr);
    const uint64_t launched = game->StrikesLaunched();
    const struct {
        const char* strike;
        void (GameManager::*launch)();
        size_t cues;
    } rows[] = {{"timber", &GameManager::ActiveTimberDropSuperPower, 1},
                {"hell blade", &GameManager::ActiveHellBladeSuperPower, 1},
                {"a missile armed, not launched", &GameManager::ActiveMissileSuperPower, 0}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.strike);
        const uint64_t from = RunCues::LastSequence();
        (game->*r.launch)();
        run.host.Step();
        std::vector<Cue> cues = RunCues::Since(from);
        size_t strikes = size_t(
            std::count_if(cues.begin(), cues.end(), [](const Cue& c) { return c.kind == CueKind::Strike; }));
        EXPECT_EQ(strikes, r.cues);
    }
    game->DeactiveMissileSuperPower();
    EXPECT_EQ(game->StrikesLaunched(), launched + 2);
}

}  // namespace
