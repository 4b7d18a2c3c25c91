/*
 * Steps a hosted game frame by frame under the autopilot and turns what it sees into progress
 * reports and level results. Start must succeed before Run, because it prepares the host and
 * creates the autopilot that Run uses. Each frame of Run drives the pilot, steps the host and
 * updates the Tracker, which adds up distance, kills and peak squad for the current GameManager;
 * the win and lose pages or the clock then decide the result. The level number itself lives in the
 * default save, which the game and the functions here share.
 */
#include "app/play/play_session.h"

#include "app/play/scene_objects.h"

#include <cmath>
#include <vector>

#include "enemies/enemy_base.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/level_manager.h"
#include "flow/save_or_load_manager.h"
#include "platform/persist/default_save.h"
#include "platform/ui/ui_slider.h"
#include "powers/super_power_slider.h"
#include "ui/lose_page.h"
#include "ui/win_page.h"

namespace app {

int StoredLevel() {
    // Read from the save at each call, so a level the game has just stored is seen at once. A load
    // that is not ok gives -1, which is below the valid levels.
    const auto stored =
        eng::DefaultSave().Load<int>(SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag));
    return stored.ok ? stored.value : -1;
}

int BuildLevelCount(const eng::ProjectSettings& settings) {
    // Levels are the start scene's name with its number replaced: "Level 1", "Level 2", ...
    const std::string& start = settings.startScene;
    // For "Level 1" the digits start after the last space. "Level 1b", "Level " and a name without
    // a space fail the test and give 0, which callers take as an unknown count.
    const size_t space = start.rfind(' ');
    if (space == std::string::npos || space + 1 >= start.size() ||
        start.find_first_not_of("0123456789", space + 1) != std::string::npos)
        return 0;
    const std::string prefix = start.substr(0, space + 1);
    // Counting stops at the first gap: with levels 1, 2 and 4 listed the result is 2. The limit
    // only keeps the loop finite.
    int count = 0;
    while (count < 1000000 && !settings.ScenePath(prefix + std::to_string(count + 1)).empty()) ++count;
    return count;
}

bool StoreLevel(int level, const eng::ProjectSettings& settings, std::string& error) {
    const int count = BuildLevelCount(settings);
    // With a count of 0 the upper bound cannot be checked, so a level of 1 or more is accepted.
    if (level < 1 || (count > 0 && level > count)) {
        error = "--level " + std::to_string(level) + ": the build lists levels 1 to " +
                std::to_string(std::max(count, 1));
        return false;
    }
    // A file that will not take it keeps it in memory (and has said so): play goes on.
    const eng::SaveStatus saved =
        eng::DefaultSave().Save(SaveOrLoadManager::Key(SaveOrLoadManager::CurrentLevelTag), level);
    if (!saved && !saved.kept) {
        error = "cannot store the level: " + saved.error;
        return false;
    }
    return true;
}

// What one level's run has done so far.
struct PlaySession::Tracker {
    // A weak reference, so a manager destroyed with its scene reads as null instead of dangling.
    eng::Ref<GameManager> game;  // the manager of the scene being tracked
    bool started = false;
    bool ended = false;
    double startTime = 0;
    int level = 0;
    int peakSquad = 0;
    int kills = 0;
    float distance = 0;
    eng::Vec3 lastRig{0};
    bool hasRig = false;
    std::vector<eng::Ref<Enemy_Base>> alive, scratch;
    SceneObjects scene;  // kept across the reset: it gathers again for a new scene itself

    void Reset(GameManager* gm) {
        // Assigning a fresh Tracker clears the tallies in one go, but it would also throw away the
        // gathered scene and force another walk over the world. Moving it out and back avoids
        // that.
        SceneObjects kept = std::move(scene);
        *this = Tracker{};
        scene = std::move(kept);
        game = gm;
        // Read once per manager, so the result still names the level that was played after a win
        // has stored the next one.
        level = StoredLevel();
    }

    void Update(eng::World& world) {
        GameManager* gm = game.Get();
        if (!gm) return;
        if (!started && gm->gameStarted) {
            started = true;
            startTime = world.time().time;
        }
        if (GameData* data = GameData::instance.Get())
            peakSquad = std::max(peakSquad, static_cast<int>(data->allPlayers.size()));
        if (const eng::Entity* rig = gm->mainPlayer.Get()) {
            const eng::Vec3 at = rig->transform().position();
            // The first position only sets the baseline; without hasRig the way from the origin to
            // the starting point would count as distance run.
            if (hasRig) distance += glm::distance(at, lastRig);
            lastRig = at;
            hasRig = true;
        }
        // A kill is an enemy alive last frame and dead (or gone) now.
        for (const eng::Ref<Enemy_Base>& ref : alive) {
            // This must come before the list is rebuilt below, as it compares last frame's enemies
            // with their state now. With 5 alive last frame, 1 destroyed and 1 dead but still
            // present, kills rises by 2.
            const Enemy_Base* e = ref.Get();
            if (!e || !e->IsAlive()) ++kills;
        }
        scene.Refresh(world);
        alive.clear();
        for (Enemy_Base* e : scene.LiveEnemies()) alive.emplace_back(e);
    }
};

PlaySession::PlaySession() : tracker_(std::make_unique<Tracker>()) {}
PlaySession::~PlaySession() = default;

bool PlaySession::Start(const HostOptions& options, std::optional<int> level, std::string& error,
                        AutopilotSkill skill) {
    if (!host_.Init(options, error)) return false;
    if (level && !StoreLevel(*level, host_.settings(), error)) return false;
    pilot_ = std::make_unique<Autopilot>(options.seed, skill);
    const std::string& start = host_.settings().startScene;
    if (start.empty()) {
        error = "the project settings name no start scene";
        return false;
    }
    return host_.StartScene(start, error);
}

void PlaySession::Run(int levels, double maxSeconds,
                      const std::function<void(const LevelProgress&)>& onSecond,
                      const std::function<void(const LevelResult&)>& onResult) {
    eng::World& world = host_.world();
    Tracker& t = *tracker_;
    int results = 0;
    int advancedBefore = 0;
    bool finishing = false;  // the last result is in; waiting for the next-level press
    int grace = 0;           // frames waited after that press for the level to be stored
    int wonLevel = 0;
    bool toldHandOver = false;
    double nextSecond = std::floor(world.time().time) + 1;
    // A run that never starts (a menu nobody can press) must still end.
    const uint64_t frameCap =
        frames_ + static_cast<uint64_t>(levels * (maxSeconds + 30) / host_.frameTime() * 3 + 600);

    auto report = [&](bool won, const std::string& lostBy) {
        LevelResult r;
        r.level = t.level;
        r.scene = world.sceneName();
        r.won = won;
        r.seconds = t.started ? world.time().time - t.startTime : 0;
        r.peakSquad = t.peakSquad;
        r.kills = t.kills;
        r.distance = t.distance;
        r.lostBy = lostBy;
        // The page that ended the level can stay open for many frames, so this flag stops it from
        // being reported again. Reset clears it when another manager appears.
        t.ended = true;
        ++results;
        if (onResult) onResult(r);
    };

    while (frames_ < frameCap) {
        // The order matters: the input's frame begins, the autopilot acts, and only then does the
        // host step with what was pressed.
        world.input().BeginFrame();
        pilot_->Drive(world);
        host_.Step();
        ++frames_;
        if (!host_.handOver().empty() && onHandOver && !toldHandOver) {
            toldHandOver = true;
            onHandOver(host_.handOver());
        }
        if (world.quitRequested()) return;

        GameManager* gm = GameManager::instance.Get();
        // A different manager means a new attempt. While there is none, between scenes, the old
        // tallies stay as they are.
        if (gm && gm != t.game.Get()) t.Reset(gm);
        t.Update(world);

        if (world.time().time >= nextSecond) {
            // Set from the current time rather than by adding 1, so a long step gives one report
            // and not a burst: at 5.7 the next one is due at 6.
            nextSecond = std::floor(world.time().time) + 1;
            if (onSecond && t.started && !t.ended) {
                LevelProgress p;
                p.time = world.time().time;
                p.level = t.level;
                p.distance = t.distance;
                p.squad = GameData::instance ? static_cast<int>(GameData::instance->allPlayers.size()) : 0;
                p.enemies = static_cast<int>(t.alive.size());
                if (const SuperPower_Slider* meter = t.scene.meter())
                    if (const eng::Slider* bar = meter->spSlider.Get()) p.meter = bar->value();
                p.action = pilot_->lastAction();
                onSecond(p);
            }
        }

        if (finishing) {
            // The press is made; the click (on its release) stores the next level.
            if (pilot_->levelsAdvanced() > advancedBefore && (StoredLevel() != wonLevel || ++grace > 120))
                return;
            continue;
        }
        if (!t.ended) {
            // Update returns early when no manager is tracked, so the pages are refreshed here
            // too. It costs nothing when the scene is unchanged.
            t.scene.Refresh(world);
            const WinPage* win = t.scene.win();
            const LosePage* lose = t.scene.lose();
            if (win && win->entity().activeInHierarchy()) {
                report(true, "");
                if (results >= levels) {
                    finishing = true;
                    wonLevel = t.level;
                    advancedBefore = pilot_->levelsAdvanced();
                }
            } else if (lose && lose->entity().activeInHierarchy()) {
                report(false, "squad fell");
                if (results >= levels) return;
            } else if (t.started && world.time().time - t.startTime > maxSeconds) {
                report(false, "time out");
                if (results >= levels) return;
                // No page opens on a time out, so the retry is started here. The tracker stays
                // ended until the reloaded scene brings its own manager.
                if (LevelManager* lm = LevelManager::instance.Get()) lm->LoadCurrentLevel();
            }
        }
    }
}

}  // namespace app
