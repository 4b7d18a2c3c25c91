/*
 * Keeps the running scene in step with the level number held by SaveOrLoadManager. On the first
 * frame it repairs an unusable number and, unless the start scene is to be kept, moves to the
 * matching scene. Winning advances the stored number, either early through StoreNextLevel or on
 * loading, and storedNext_ makes sure the two together advance it once. The next level loads in a
 * routine that shows the indicator meanwhile, while a restart loads directly.
 */
#include "flow/level_manager.h"

#include <algorithm>

#include "flow/save_or_load_manager.h"
#include "platform/base/log.h"
#include "platform/core/describe.h"
#include "platform/core/routine_awaiters.h"
#include "platform/core/world.h"

eng::Ref<LevelManager> LevelManager::instance;

namespace {

// Looked up afresh on each call; a null result has been logged already, so callers just give up.
SaveOrLoadManager* Store() {
    SaveOrLoadManager* store = SaveOrLoadManager::instance.Get();
    if (!store) eng::Log::Error("[LevelManager] the scene has no SaveOrLoadManager");
    return store;
}

void ShowLoading(const eng::EntityRef& loading, bool shown) {
    if (eng::Entity* e = loading.Get()) e->SetActive(shown);
}

}  // namespace

void LevelManager::Describe(eng::TypeBuilder<LevelManager>& t) {
    t.Field("loading", &LevelManager::loading).Doc("object shown while a level loads");
    t.Field("levelScenesKey", &LevelManager::levelScenesKey)
        .Doc("scene name of the levels before their number (\"<key> <n>\")");
    t.Field("loadingSceneKey", &LevelManager::loadingSceneKey).Doc("name of the loading scene");
    t.Field("levelsCount", &LevelManager::levelsCount)
        .Doc("number of levels; after the last the game wraps to level 1");
    t.Method("LoadCurrentLevel", &LevelManager::LoadCurrentLevel).Doc("reloads the stored level at once");
    t.Method("LoadNextLevel", &LevelManager::LoadNextLevel)
        .Doc("stores the next level (1 after the last) and loads it");
    t.Method("StoreNextLevel", &LevelManager::StoreNextLevel)
        .Doc("stores the next level (1 after the last) once, without loading it");
    t.Method("LoadLoadingScene", &LevelManager::LoadLoadingScene).Doc("loads the loading scene");
}

void LevelManager::OnCreate() {
    if (!instance) instance = this;
    ShowLoading(loading, false);
    loadCorutine = {};
}

void LevelManager::OnFirstFrame() {
    SaveOrLoadManager* store = Store();
    if (!store) return;
    const int stored = store->CurrentLevel();
    // The store returns -1 both for a missing level and for one it cannot use, so either starts
    // the game at level 1. With a levelsCount of 20, a stored 25 goes back to 1 too; a count of 0
    // turns that upper check off.
    if (stored == -1) {
        store->SetCurrentLevel(1);
    } else if (levelsCount > 0 && stored > levelsCount) {
        // A level this build does not have would load nothing and could never be won.
        eng::Log::Warning("[LevelManager] the stored level " + std::to_string(stored) +
                          " is not one of the levels 1 to " + std::to_string(levelsCount) +
                          "; it counts as not stored");
        store->SetCurrentLevel(1);
    }
    // Any other scene carrying a level manager (the build's first scene) hands over to the stored
    // level, unless it was opened to be played as it stands.
    if (!world().keepStartScene() && world().sceneName() != LevelSceneName(store->CurrentLevel()))
        LoadCurrentLevel();
}

// The result must match the build list's entry exactly, including the single space: key "Level"
// and number 3 give "Level 3".
std::string LevelManager::LevelSceneName(int level) const {
    return levelScenesKey + " " + std::to_string(level);
}

// With 20 levels, 19 still has a next one and 20 does not. Without a store the answer is false.
bool LevelManager::HasNextLevel() const {
    SaveOrLoadManager* store = Store();
    return store && store->CurrentLevel() < levelsCount;
}

void LevelManager::LoadCurrentLevel() {
    if (SaveOrLoadManager* store = Store()) world().LoadScene(LevelSceneName(store->CurrentLevel()));
}

void LevelManager::StoreNextLevel() {
    SaveOrLoadManager* store = Store();
    if (!store || storedNext_) return;
    store->SetCurrentLevel(HasNextLevel() ? store->CurrentLevel() + 1 : 1);
    // Nonzero from here on, which blocks a second advance by this component.
    storedNext_ = store->CurrentLevel();
}

void LevelManager::LoadNextLevel() {
    SaveOrLoadManager* store = Store();
    if (!store) return;
    // After a win on level 4, StoreNextLevel has stored 5; advancing from the store again would
    // load 6.
    if (storedNext_)
        store->SetCurrentLevel(storedNext_);  // the win stored it already: do not skip a level
    else
        store->SetCurrentLevel(HasNextLevel() ? store->CurrentLevel() + 1 : 1);
    loadCorutine = world().routines().Start(*this, LoadScenesAsync(store->CurrentLevel()), "LoadScenesAsync");
}

void LevelManager::LoadLoadingScene() {
    world().LoadSceneAsync(loadingSceneKey);
}

eng::Routine LevelManager::LoadScenesAsync(int level) {
    ShowLoading(loading, true);
    const std::string name = LevelSceneName(level);
    // Holding the shared pointer in the routine keeps the operation alive while it is polled
    // below.
    std::shared_ptr<eng::LoadOperation> load = world().LoadSceneAsync(name);
    // A scene outside the build never finishes loading (the engine has logged it): do not leave the
    // indicator up for ever.
    const auto& build = world().buildList();
    if (std::find(build.begin(), build.end(), name) == build.end()) {
        ShowLoading(loading, false);
        co_return;
    }
    while (true) {
        // Tested before waiting, so a load that is already done hides the indicator without a
        // frame's delay.
        if (load->isDone) {
            ShowLoading(loading, false);
            co_await eng::NextFrame{};
            co_return;
        }
        co_await eng::NextFrame{};
    }
}
