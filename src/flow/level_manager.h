#pragma once
// Turns the stored level number into scenes ("<levelScenesKey> <n>"): makes sure the scene is the
// stored level's, restarts it, and advances after a win, wrapping to level 1 after the last.
#include <string>

#include "platform/core/reflect.h"
#include "platform/core/routine.h"

class LevelManager : public eng::Component {
  public:
    // Set only when no live instance exists.
    static eng::Ref<LevelManager> instance;

    eng::EntityRef loading;  // shown while an asynchronous level load runs
    std::string levelScenesKey;
    std::string loadingSceneKey;
    int levelsCount = 0;

    static void Describe(eng::TypeBuilder<LevelManager>& t);

    void OnCreate() override;
    void OnFirstFrame() override;

    // The scene name of a level.
    std::string LevelSceneName(int level) const;

    // Reloads the stored level at once, without the loading indicator.
    void LoadCurrentLevel();
    // Stores the next level (1 after the last) and loads it asynchronously; after StoreNextLevel
    // it loads the level stored then, without advancing again.
    void LoadNextLevel();
    // Stores the next level once per scene, as soon as the win is known: a player who closes the
    // game on the win page goes on from the next level.
    void StoreNextLevel();
    bool HasNextLevel() const;
    void LoadLoadingScene();

  private:
    eng::Routine LoadScenesAsync(int level);

    eng::RoutineHandle loadCorutine;
    int storedNext_ = 0;  // the level StoreNextLevel stored, 0 before it has
};
