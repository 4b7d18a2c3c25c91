// The shipped figures file against the shipped characters: every animator trigger the game
// fires, and every state of every character drawn as a figure, reaches a clip.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/host/host.h"
#include "platform/core/world.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/figure_clips.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A file that cannot be opened yields an empty string rather than an error, so it is the parsing
// afterwards that has to notice.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each figure template's animator states, and the clip kind the viewer looks its clips up by.
struct Character {
    // The kind is empty for the squad member, whose clips are looked up without a kind of their
    // own.
    std::string name, kind;
    std::vector<eng::AnimatorState> states;
};

std::vector<Character> Characters(const fs::path& content) {
    // Only templates named here are collected. The grunt and the titan share one kind and
    // therefore one set of clips, so a clip changed for one changes the other.
    const std::map<std::string, std::string> kinds = {
        {"FollowerSoldier", ""}, {"Grunt", "grunt"}, {"Titan", "grunt"}, {"SandboxUnit", "unit"}};
    std::vector<Character> out;
    for (const auto& entry : fs::directory_iterator(content / "templates")) {
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object, and the file is skipped by the next line.
        json doc = json::parse(Read(entry.path()), nullptr, false);
        if (!doc.is_object() || !doc.contains("templates")) continue;
        for (const auto& [name, t] : doc["templates"].items()) {
            auto kind = kinds.find(name);
            if (kind == kinds.end()) continue;
            for (const json& c : t.value("components", json::array())) {
                if (c.value("type", "") != "Animator") continue;
                Character ch{name, kind->second, {}};
                for (const json& s : c["states"]) {
                    eng::AnimatorState state;
                    state.name = s["name"].get<std::string>();
                    // A state that leaves these out counts as one second long and looping; the
                    // loop default matters, since it is later compared with the clip's own flag.
                    state.clipLength = s.value("clipLength", 1.0f);
                    state.loop = s.value("loop", true);
                    ch.states.push_back(state);
                }
                out.push_back(ch);
            }
        }
    }
    return out;
}

class FigureContent : public ::testing::Test {
  protected:
    void SetUp() override {
        content_ = app::DefaultContentDir();
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // loaded clips.
        ASSERT_TRUE(clips_.Load(Read(content_ / "figures.json"), "figures.json", error)) << error;
        characters_ = Characters(content_);
        // Guards against tests that pass by checking too little: a renamed template, or one that
        // lost its Animator, would otherwise just drop out of the loops.
        ASSERT_EQ(characters_.size(), 4u) << "the squad member, the grunt, the titan and the sandbox unit";
    }
    // The state the animator reaches once the trigger is taken and its fade is over, and whether
    // that state showed a clip.
    std::string Fire(const Character& ch, const std::string& trigger, bool& posed) {
        // A fresh world for each call, so no earlier trigger or fade carries over into this one.
        eng::World world;
        eng::Animator& a = world.Create(ch.name).Add<eng::Animator>();
        a.states = ch.states;
        a.transitionDuration = 0.1f;
        world.Frame(0.02f);
        a.SetTrigger(trigger);
        // Eight frames of 0.02 s make 0.16 s, past the 0.1 s fade, so the state read below is the
        // one faded to.
        for (int i = 0; i < 8; ++i) world.Frame(0.02f);
        eng::FigurePose pose;
        posed = clips_.PoseOf(a, ch.kind, pose);
        return a.CurrentStateName();
    }

    fs::path content_;
    eng::FigureClips clips_;
    std::vector<Character> characters_;
};

TEST_F(FigureContent, EveryTriggerTheGameFiresPlaysAClipOnTheCharactersThatHaveIt) {
    const char* triggers[] = {"RunningSlide", "BigJump", "Vault", "Die",       "JogJump",
                              "Fall",         "Idle",    "Yield", "HeroicJump"};
    std::set<std::string> reachedByMember;
    for (const Character& ch : characters_)
        for (const char* trigger : triggers) {
            // A trigger carries the name of the state it leads to, so a character without a state
            // of that name is passed over, not failed.
            bool known = false;
            for (const eng::AnimatorState& s : ch.states) known = known || s.name == trigger;
            if (!known) continue;
            bool posed = false;
            EXPECT_EQ(Fire(ch, trigger, posed), trigger) << ch.name;
            EXPECT_TRUE(posed) << ch.name << ": no clip for \"" << trigger << "\"";
            const eng::FigureClip* clip = clips_.FindClip(ch.kind, trigger);
            ASSERT_NE(clip, nullptr) << ch.name << " " << trigger;
            // A clip can be found and still hold nothing; one filled track, the root's or a
            // joint's, is enough to count as movement.
            bool moves = !clip->root.empty();
            for (const auto& track : clip->tracks) moves = moves || !track.empty();
            EXPECT_TRUE(moves) << trigger << ": a clip that turns no joint";
            if (ch.name == "FollowerSoldier") reachedByMember.insert(trigger);
        }
    // The skip above is silent, so this count is what proves that the squad member has all nine
    // triggers as states with clips.
    EXPECT_EQ(reachedByMember.size(), std::size(triggers)) << "the squad member has every move";
}

TEST_F(FigureContent, EveryStateOfEveryFigureHasItsClip) {
    for (const Character& ch : characters_)
        for (const eng::AnimatorState& s : ch.states) {
            const eng::FigureClip* clip = clips_.FindClip(ch.kind, s.name);
            ASSERT_NE(clip, nullptr) << ch.name << ": state \"" << s.name << "\"";
            // The state's flag comes from the character's template and the clip's from the figures
            // file, so an edit to either one alone shows up here.
            EXPECT_EQ(clip->loop, s.loop)
                << ch.name << ": \"" << s.name << "\" loops in one and not the other";
        }
    // The sandbox's units walk by their "WalkSpeed", over their idle.
    EXPECT_NE(clips_.FindClip("unit", "Walk"), nullptr);
    // Poses the viewer adds over the animator's: recoil, a flinch, hands up, the finish's cheer.
    for (const char* extra : {"Shoot", "Hit", "Yield", "Victory"})
        EXPECT_NE(clips_.FindClip(extra), nullptr) << extra;
}

}  // namespace
