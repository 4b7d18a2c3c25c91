#pragma once
// The world: the live scene, its templates, the clock and the frame loop.
//
// One frame (Frame()):
//  1. first-frame steps of live components that have not had one
//  2. physics step over the game frame time (skipped while it is 0), with contact events
//  3. per-frame steps, in creation order
//  4. timed routines resume and delayed calls fire, in start order
//  5. tweens advance
//  6. after-all-per-frame steps
//  7. immediate-mode GUI pass
//  8. deferred destroys, then a pending scene switch
// A component created during a frame gets its first-frame step at the start of the next
// frame and its first per-frame step after that; one created or enabled during the
// first-frame pass itself waits for the next frame's pass too.
//
// Steps reaching back into the world. While steps run (the frame loop, creation, enable,
// disable and destroy steps, a scene's start, a teardown) the world is busy():
//  - Destroys are always deferred; those asked from destroy steps run in the same end of
//    frame, until none is left.
//  - Activation flips (SetActive, SetEnabled, copies) apply at once; a step that flips its own
//    object back is seen by the pass that called it, which then leaves the object as it is
//    now. An object whose destroy steps have begun stays off.
//  - LoadSceneNow is deferred to the end of the frame, like LoadScene.
//  - Clear and Frame are refused with an assertion: they would free or rerun the very
//    lists being walked.
//  - Once destroy steps begin, the whole subtree counts as destroyed: its objects can't be
//    re-parented, given components or take new children (refused with an assertion).
// The hierarchy refuses, with an assertion, an object under its own subtree (re-parented or
// copied there) and a parent from another world.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/time.h"
#include "platform/core/entity.h"
#include "platform/core/reflect.h"
#include "platform/core/world_system.h"
#include "platform/input/input.h"

namespace eng {

class RoutineScheduler;
class TweenSystem;
class Camera;

// A scene switch that finishes on a later frame.
struct LoadOperation {
    bool isDone = false;
    std::string sceneName;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ---
    // A new empty active object at the root (or under parent); its steps run as components are added.
    Entity& Create(std::string name, Entity* parent = nullptr);
    // A template: an object tree outside the scene that never runs a step.
    Entity& CreateTemplate(std::string name);
    // Deep copy of a template or live object. References into the copied tree are redirected
    // to the copy; references outside stay. Creation steps run inside this call, parent first,
    // then enable steps if the copy is active.
    Entity& Copy(const Entity& source, Vec3 position, Quat rotation, Entity* parent = nullptr);
    Entity& Copy(const Entity& source, Entity* parent = nullptr);
    // For loaders: an object (or a copy) that runs no step until StartSceneObjects activates it.
    Entity& BuildEntity(std::string name, Entity* parent = nullptr);
    Entity& BuildCopy(const Entity& source, Entity* parent = nullptr, bool asTemplate = false);
    // Removes the object and its subtree at the end of this frame, or after delay game seconds.
    void Destroy(Entity& entity, float delay = 0);
    void Destroy(Component& component);

    // --- look-ups (hierarchy order) ---
    const std::vector<Entity*>& roots() const { return roots_; }
    const std::vector<Entity*>& templates() const { return templates_; }  // root templates
    template <class T>
    T* FindFirst(bool includeInactive = false) const;
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const;
    Entity* FindByTag(std::string_view tag) const;  // first active
    void FindAllByTag(std::string_view tag, std::vector<Entity*>& out) const;
    Entity* FindByName(std::string_view name) const;  // first active
    Entity* FindPath(std::string_view path) const;    // "Root/Child", active or not
    // Visits every scene object depth-first in hierarchy order; stop by returning true.
    bool Visit(const std::function<bool(Entity&)>& fn, bool includeInactive = true) const;

    // --- the frame ---
    // Game time is accumulated in double from the real frame time, so long runs stay exact.
    void Frame(double realDeltaTime);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Vec2 screenSize() const { return screen_; }
    void SetScreenSize(Vec2 size) { screen_ = size; }
    RoutineScheduler& routines() { return *routines_; }
    TweenSystem& tweens() { return *tweens_; }
    Camera* mainCamera() const;  // the first active camera tagged "MainCamera"
    // Hands over the transforms changed since the last call (each once, any order) and starts
    // a new list; `out`'s old contents are dropped. The physics step takes it: a world without
    // one keeps at most one entry per transform.
    void TakeMovedTransforms(std::vector<Transform*>& out);

    // --- services that plug into the loop, called in the order added ---
    void AddSystem(std::unique_ptr<WorldSystem> system);
    template <class S>
    S* system() const;

    // --- scenes ---
    // Builds a named scene into this (empty) world; false with a message.
    using SceneBuilder = std::function<bool(World&, const std::string& name, std::string& error)>;
    void SetSceneBuilder(SceneBuilder builder) { builder_ = std::move(builder); }
    // Scene names that may be loaded (the project's build list).
    void SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return buildList_; }
    // Replaces the current scene at the end of the frame. Unknown names keep the scene and log an error.
    bool LoadScene(const std::string& name);
    std::shared_ptr<LoadOperation> LoadSceneAsync(const std::string& name);
    // Tears down the current scene now and builds the named one; asked while busy(), the
    // switch waits for the end of the frame (true, and a failure then is logged).
    bool LoadSceneNow(const std::string& name, std::string& error);
    const std::string& sceneName() const { return sceneName_; }
    // Scenes built through the builder so far, reloads of the same scene included.
    uint64_t sceneLoadCount() const { return sceneLoads_; }
    void SetSceneName(std::string name) { sceneName_ = std::move(name); }
    // Set when the scene was opened to be played as it stands (a file given by path, a scene
    // looked at): scene logic that would switch to another scene at its start leaves it in place.
    void SetKeepStartScene(bool keep) { keepStartScene_ = keep; }
    bool keepStartScene() const { return keepStartScene_; }
    // Runs the creation and enable steps of objects built by a loader, root by root.
    void StartSceneObjects(const std::vector<Entity*>& roots);
    // Removes every scene object and template, running disable and destroy steps. Not while busy().
    void Clear();
    // True while steps run (see the top of this file).
    bool busy() const { return busy_ > 0; }

    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Layer and tag names of the project.
    std::vector<std::string> layerNames = std::vector<std::string>(32);
    std::vector<std::string> tagNames{"Untagged"};
    std::vector<std::pair<std::string, std::string>> noInteraction;  // layer pairs that never meet
    uint64_t layerSettingsVersion = 0;            // bumped whenever the names or pairs above are replaced
    int LayerIndex(std::string_view name) const;  // -1 when unknown

    // Entities and components still existing (for tests and benchmarks).
    size_t entityCount() const { return entities_.size(); }
    // Components waiting for their first-frame step (for tests).
    size_t firstFrameQueueSize() const { return firstFrameQueue_.size(); }

    // Creates a component and sets its flags; the entity calls it from Add().
    Component& AttachComponent(Entity& entity, const TypeInfo& type);

  private:
    friend class Entity;
    friend class Component;
    friend class Transform;

    class CloneMap;
    void NoteMoved(Transform& t);
    void ForgetMoved(Transform& t);
    Entity& NewEntity(std::string name, Entity* parent, bool isTemplate, bool building = false);
    void Link(Entity& e, Entity* parent);
    void Unlink(Entity& e);
    void ReparentEntity(Entity& e, Entity* parent, bool keepWorldPose);
    Entity& CloneTree(const Entity& source, Entity* parent, CloneMap& map, bool asTemplate, bool building);
    // A deep copy with its scene-set fields carried and references redirected; no step runs.
    Entity& CloneWithFields(const Entity& source, Entity* parent, bool asTemplate, bool building);
    // Recomputes activeInHierarchy under e and runs creation, enable or disable steps.
    void RefreshActive(Entity& e);
    void CollectActivity(Entity& e, bool parentActive, std::vector<Entity*>& on, std::vector<Entity*>& off);
    void CreateComponent(Component& c);
    void EnableComponent(Component& c);
    void DisableComponent(Component& c);
    void DestroyNow(Entity& e);
    void Retire(Entity& e);
    void Steps(double realDeltaTime);  // steps 1 to 7 of a frame
    void EndOfFrame();                 // deferred destroys
    void CompactLists();
    void SwitchPendingScene();

    // Transforms changed since the list was last taken, each once; declared before the entities
    // so that it outlives their transforms.
    std::vector<Transform*> moved_;
    std::vector<std::unique_ptr<Entity>> entities_;   // every live entity, unordered (swap-removed)
    std::vector<std::unique_ptr<Entity>> graveyard_;  // destroyed this frame, freed after compaction
    std::vector<Entity*> roots_;
    uint64_t sceneLoads_ = 0;
    std::vector<Entity*> templates_;
    struct ActivityLists {
        std::vector<Entity*> on, off;
    };
    std::vector<std::unique_ptr<ActivityLists>> activityLists_;  // by nesting depth of RefreshActive
    size_t activityDepth_ = 0;

    // Step lists: components whose type overrides the step, in creation order. Removed
    // entries become null and are compacted at the end of the frame.
    std::vector<Component*> firstFrameQueue_;
    std::vector<Component*> frameList_;
    std::vector<Component*> lateList_;
    std::vector<Component*> guiList_;
    bool listsDirty_ = false;

    struct DelayedDestroy {
        EntityRef target;
        double dueTime;
    };
    std::vector<EntityRef> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Component*> componentDestroyQueue_;

    Time time_;
    Input input_;
    Vec2 screen_{1080, 1920};
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<TweenSystem> tweens_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;

    SceneBuilder builder_;
    std::vector<std::string> buildList_;
    std::string sceneName_;
    bool keepStartScene_ = false;
    std::string pendingScene_;
    std::shared_ptr<LoadOperation> pendingOp_;
    std::shared_ptr<LoadOperation> finishingOp_;  // done on the frame after the switch
    bool quitRequested_ = false;
    int busy_ = 0;  // depth of step-running calls
    struct BusyScope;
};

template <class T>
T* World::FindFirst(bool includeInactive) const {
    for (Entity* root : roots_)
        if (T* t = root->GetInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void World::FindAll(std::vector<T*>& out, bool includeInactive) const {
    for (Entity* root : roots_) root->GetAllInChildren<T>(out, includeInactive);
}

template <class S>
S* World::system() const {
    for (const auto& s : systems_)
        if (auto* p = dynamic_cast<S*>(s.get())) return p;
    return nullptr;
}

}  // namespace eng
