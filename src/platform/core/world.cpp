#include "platform/core/world.h"

#include <algorithm>
#include <unordered_map>

#include "platform/base/log.h"
#include "platform/base/mathx.h"
#include "platform/core/camera.h"
#include "platform/core/routine.h"
#include "platform/core/tween.h"

namespace eng {

namespace {
// Due times are sums of float frame times, and delays are floats: one due on a frame's time
// must not slip to the next frame (the same slack as timed routines).
constexpr double kDueSlack = 1e-5;
}  // namespace

// Source-to-copy pairs of one copy call; anything not in the copied tree maps to itself.
class World::CloneMap : public RefRemap {
  public:
    Entity* Map(Entity* e) const override {
        auto it = entities.find(e);
        return it == entities.end() ? e : it->second;
    }
    Component* Map(Component* c) const override {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
    std::unordered_map<const Entity*, Entity*> entities;
    std::unordered_map<const Component*, Component*> components;
    std::vector<std::pair<const Component*, Component*>> order;  // source order, for field copies
};

// Marks the world busy while steps run inside it (see world.h).
struct World::BusyScope {
    explicit BusyScope(World& w) : world(w) { ++world.busy_; }
    ~BusyScope() { --world.busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    World& world;
};

World::World()
    : routines_(std::make_unique<RoutineScheduler>(*this)), tweens_(std::make_unique<TweenSystem>(*this)) {
    layerNames[0] = "Default";
}

World::~World() {
    // Clear still calls into the systems (unload, deactivation), so they must outlive it and are
    // released afterwards.
    Clear();
    systems_.clear();
}

// ---------------------------------------------------------------- moved transforms

void World::NoteMoved(Transform& t) {
    // Does not test moveListed_, so the caller must: a second call would list the transform twice
    // and lose the first index.
    t.moveListed_ = true;
    t.moveIndex_ = static_cast<uint32_t>(moved_.size());
    moved_.push_back(&t);
}

void World::ForgetMoved(Transform& t) {
    // Swap-removed, so the list never holds a destroyed transform.
    Transform* last = moved_.back();
    // The transform must be listed. With A, B, C in the list, forgetting A leaves C, B and gives C
    // index 0; forgetting the last one assigns it to itself and pops it.
    moved_[t.moveIndex_] = last;
    last->moveIndex_ = t.moveIndex_;
    moved_.pop_back();
    t.moveListed_ = false;
}

void World::TakeMovedTransforms(std::vector<Transform*>& out) {
    out.clear();
    // The caller's emptied buffer becomes the new list, so two buffers trade places and keep their
    // capacity from call to call.
    out.swap(moved_);
    for (Transform* t : out) t->moveListed_ = false;
}

// ---------------------------------------------------------------- objects

Entity& World::NewEntity(std::string name, Entity* parent, bool isTemplate, bool building) {
    auto owned = std::make_unique<Entity>(*this, std::move(name));
    Entity& e = *owned;
    // Template state is inherited from the parent and must be set before Link, which uses it to
    // choose between the template and root lists. Templates drop the building flag because
    // CollectActivity keeps them inactive anyway.
    e.template_ = isTemplate || (parent && parent->template_);
    e.building_ = building && !e.template_;
    e.storeIndex_ = entities_.size();
    entities_.push_back(std::move(owned));
    Link(e, parent);
    return e;
}

void World::Link(Entity& e, Entity* parent) {
    ENG_ASSERT(!parent || parent->world_ == this, "a parent in another world");
    ENG_ASSERT(!parent || !parent->destroyed_, "a parent already destroyed");
    if (parent) {
        e.transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&e.transform_);
    } else if (e.template_) {
        templates_.push_back(&e);
    } else {
        roots_.push_back(&e);
    }
    e.transform_.Touch();
    e.transform_.scaleStamp_ = e.transform_.stamp_;  // a new parent may change its lossy scale
}

void World::Unlink(Entity& e) {
    // Searched from the back: a teardown goes last to first and most destroys take recent
    // objects, so unlinking stays O(1) for them instead of a walk over every root.
    auto drop = [&](auto& list, auto* item) {
        auto it = std::find(list.rbegin(), list.rend(), item);
        // The base of a reverse iterator lies one past its element, hence the step: for the last
        // item, next(rbegin).base() is end - 1, the item itself.
        if (it != list.rend()) list.erase(std::next(it).base());
    };
    if (Transform* p = e.transform_.parent_) {
        drop(p->children_, &e.transform_);
        e.transform_.parent_ = nullptr;
    } else if (e.template_) {
        drop(templates_, &e);
    } else {
        drop(roots_, &e);
    }
}

Entity& World::Create(std::string name, Entity* parent) {
    Entity& e = NewEntity(std::move(name), parent, false);
    RefreshActive(e);
    return e;
}

Entity& World::BuildEntity(std::string name, Entity* parent) {
    return NewEntity(std::move(name), parent, false, true);
}

Entity& World::BuildCopy(const Entity& source, Entity* parent, bool asTemplate) {
    return CloneWithFields(source, parent, asTemplate, true);
}

Entity& World::CreateTemplate(std::string name) {
    return NewEntity(std::move(name), nullptr, true);
}

// Runs no step itself. Components are appended to the step lists here, which is what makes
// per-frame steps follow creation order; those of templates are left out. The first-frame queue is
// filled later, by EnableComponent.
Component& World::AttachComponent(Entity& entity, const TypeInfo& type) {
    ENG_ASSERT(type.create != nullptr, "cannot create an abstract component type");
    std::unique_ptr<Component> owned = type.create();
    Component& c = *owned;
    c.entity_ = &entity;
    c.type_ = &type;
    c.slot_ = ComponentTable().Insert(&c);
    entity.components_.push_back(std::move(owned));
    ++entity.componentsVersion_;
    if (!entity.template_) {
        if (type.steps & kStepFrame) frameList_.push_back(&c);
        if (type.steps & kStepLateFrame) lateList_.push_back(&c);
        if (type.steps & kStepGui) guiList_.push_back(&c);
    }
    return c;
}

void World::ReparentEntity(Entity& e, Entity* parent, bool keepWorldPose) {
    ENG_ASSERT(!e.destroyed_, "re-parenting a destroyed object");
    Transform& t = e.transform_;
    // The world pose must be read before the links change, because afterwards these getters would
    // answer relative to the new parent.
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    Vec3 scale = t.lossyScale();
    Unlink(e);
    Link(e, parent);
    if (keepWorldPose) {
        t.SetPosition(pos);
        t.SetRotation(rot);
        // Local scale is the old world scale divided by the parent's, axis by axis: 6 under a
        // parent of 2 becomes 3. An axis where the parent's scale is 0 gets 0 rather than a
        // division by zero.
        Vec3 ps = parent ? parent->transform_.lossyScale() : Vec3(1);
        t.SetLocalScale(Vec3(ps.x != 0 ? scale.x / ps.x : 0, ps.y != 0 ? scale.y / ps.y : 0,
                             ps.z != 0 ? scale.z / ps.z : 0));
    }
    RefreshActive(e);
}

// ---------------------------------------------------------------- activity

void World::CollectActivity(Entity& e, bool parentActive, std::vector<Entity*>& on,
                            std::vector<Entity*>& off) {
    bool now = parentActive && e.activeSelf_ && !e.template_ && !e.destroyed_ && !e.dying_ && !e.building_;
    if (now != e.activeInHierarchy_) {
        e.activeInHierarchy_ = now;
        (now ? on : off).push_back(&e);
    } else if (!now) {
        return;  // an inactive subtree stays inactive
    }
    for (Transform* child : e.transform_.children_) CollectActivity(child->entity(), now, on, off);
}

void World::RefreshActive(Entity& e) {
    BusyScope busy(*this);
    Entity* parent = e.parent();
    bool parentActive = parent ? parent->activeInHierarchy_ : true;
    // Nested refreshes (a step activating something) need their own lists: one pair per depth,
    // kept, so that switching objects on and off allocates nothing once warm.
    if (activityDepth_ == activityLists_.size()) activityLists_.push_back(std::make_unique<ActivityLists>());
    ActivityLists& lists = *activityLists_[activityDepth_++];
    struct DepthGuard {
        size_t& depth;
        ~DepthGuard() { --depth; }
    } guard{activityDepth_};
    std::vector<Entity*>& on = lists.on;
    std::vector<Entity*>& off = lists.off;
    on.clear();
    off.clear();
    CollectActivity(e, parentActive, on, off);
    // A disable step may switch its object back on (a nested refresh then enables what was
    // disabled): activity is looked at again before each step, as the enable loop does.
    for (Entity* x : off) {
        for (size_t i = 0; i < x->components_.size() && !x->activeInHierarchy_; ++i) {
            Component& c = *x->components_[i];
            if (c.enabledSeen_) DisableComponent(c);
        }
        if (x->activeInHierarchy_) continue;
        routines_->EndForEntity(*x);
        for (auto& s : systems_) s->OnEntityDeactivated(*x);
    }
    // Creation steps of the whole newly active part first, parent before children, then enables.
    for (Entity* x : on) {
        x->created_ = true;
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component& c = *x->components_[i];
            if (!c.created_ && !c.destroyed_) CreateComponent(c);
        }
    }
    for (Entity* x : on) {
        for (size_t i = 0; i < x->components_.size(); ++i) {
            Component& c = *x->components_[i];
            if (x->activeInHierarchy_ && c.created_ && c.enabled_ && !c.enabledSeen_ && !c.destroyed_)
                EnableComponent(c);
        }
    }
}

void World::CreateComponent(Component& c) {
    BusyScope busy(*this);
    c.created_ = true;
    c.OnCreate();
}

void World::EnableComponent(Component& c) {
    BusyScope busy(*this);
    c.enabledSeen_ = true;
    c.runs_ = c.started_;
    if (!c.started_ && c.type_->steps != 0 && !c.firstFrameQueued_) {
        c.firstFrameQueued_ = true;
        firstFrameQueue_.push_back(&c);
    }
    c.OnEnable();
}

void World::DisableComponent(Component& c) {
    BusyScope busy(*this);
    c.enabledSeen_ = false;
    c.runs_ = false;
    c.OnDisable();
}

// ---------------------------------------------------------------- copies

Entity& World::CloneTree(const Entity& source, Entity* parent, CloneMap& map, bool asTemplate,
                         bool building) {
    Entity& e = NewEntity(source.name_, parent, asTemplate, building);
    e.tag_ = source.tag_;
    e.layer_ = source.layer_;
    e.activeSelf_ = source.activeSelf_;
    e.transform_.localPosition_ = source.transform_.localPosition_;
    e.transform_.localRotation_ = source.transform_.localRotation_;
    e.transform_.localScale_ = source.transform_.localScale_;
    // Recorded while the tree grows, so that the map is complete before CopyFields asks it to
    // redirect references.
    map.entities[&source] = &e;
    for (const auto& sc : source.components_) {
        // A destroyed component gets no copy and no map entry, so references to it are carried
        // over unchanged.
        if (sc->destroyed_) continue;
        Component& c = AttachComponent(e, *sc->type_);
        c.enabled_ = sc->enabled_;
        map.components[sc.get()] = &c;
        map.order.push_back({sc.get(), &c});
    }
    for (Transform* child : source.transform_.children_)
        CloneTree(child->entity(), &e, map, asTemplate, building);
    return e;
}

Entity& World::CloneWithFields(const Entity& source, Entity* parent, bool asTemplate, bool building) {
    // The copy would be walked as it is made, and copied again without end.
    ENG_ASSERT(!parent || !parent->transform_.IsChildOf(source.transform_),
               "cannot copy an object under its own subtree");
    CloneMap map;
    Entity& root = CloneTree(source, parent, map, asTemplate, building);
    for (auto& [src, dst] : map.order) CopyFields(*dst, *src, map);
    return root;
}

Entity& World::Copy(const Entity& source, Vec3 position, Quat rotation, Entity* parent) {
    Entity& root = CloneWithFields(source, parent, false, false);
    // The pose is set before activation, so creation and enable steps already see the requested
    // place.
    root.transform_.SetPosition(position);
    root.transform_.SetRotation(rotation);
    RefreshActive(root);
    return root;
}

Entity& World::Copy(const Entity& source, Entity* parent) {
    Entity& root = CloneWithFields(source, parent, false, false);
    RefreshActive(root);
    return root;
}

// ---------------------------------------------------------------- destroy

void World::Destroy(Entity& entity, float delay) {
    if (entity.destroyed_) return;
    if (delay > 0) {
        // destroyPending_ stays unset here, so an immediate Destroy can still overtake the delayed
        // one. The entity is held by reference and looked up when due. The due time is in game
        // time, so a time scale of 0 holds it back.
        delayedDestroys_.push_back({entity.ref(), time_.time + delay});
        return;
    }
    if (entity.destroyPending_) return;
    entity.destroyPending_ = true;
    destroyQueue_.push_back(entity.ref());
}

void World::Destroy(Component& component) {
    if (component.destroyed_) return;
    componentDestroyQueue_.push_back(&component);
}

void World::DestroyNow(Entity& e) {
    if (e.destroyed_) return;
    BusyScope busy(*this);
    // Marked first, so that no disable step can switch the object back on.
    e.dying_ = true;
    if (e.activeInHierarchy_) RefreshActive(e);  // disable steps, routines end
    // Destroy steps, parent first, for components that ever ran their creation step. The
    // subtree is taken after the disable steps, which may have added children.
    std::vector<Entity*> subtree;
    auto collect = [&](auto& self, Entity& x) -> void {
        subtree.push_back(&x);
        for (Transform* c : x.transform_.children_) self(self, c->entity());
    };
    collect(collect, e);
    // All marked before any destroy step runs: a step that took one of them out of the subtree,
    // or put another object into it, would leave it in the hierarchy once it is freed.
    for (Entity* x : subtree) x->destroyed_ = true;
    for (Entity* x : subtree) {
        for (auto& c : x->components_) {
            if (c->destroyed_) continue;
            if (c->created_) c->OnDestroy();
            c->destroyed_ = true;
            c->runs_ = false;
        }
    }
    Unlink(e);
    for (Entity* x : subtree) Retire(*x);
    listsDirty_ = true;
}

void World::Retire(Entity& e) {
    size_t i = e.storeIndex_;
    ENG_ASSERT(i < entities_.size() && entities_[i].get() == &e, "entity store out of sync");
    graveyard_.push_back(std::move(entities_[i]));
    if (i + 1 != entities_.size()) {
        // The last entity fills the gap and takes over its index: retiring A from A, B, C leaves
        // C, B with C at index 0. The store is therefore unordered, and storeIndex_ is what makes
        // removal O(1).
        entities_[i] = std::move(entities_.back());
        entities_[i]->storeIndex_ = i;
    }
    entities_.pop_back();
}

void World::EndOfFrame() {
    // Delayed destroys that came due join this frame's queue.
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].dueTime <= time_.time + kDueSlack) {
            if (Entity* e = delayedDestroys_[i].target.Get()) Destroy(*e);
            delayedDestroys_[i] = delayedDestroys_.back();
            delayedDestroys_.pop_back();
        } else {
            ++i;
        }
    }
    // Destroy steps may ask for more destroys of either kind: both queues are drained until
    // neither holds anything new.
    size_t components = 0, entities = 0;
    while (components < componentDestroyQueue_.size() || entities < destroyQueue_.size()) {
        for (; components < componentDestroyQueue_.size(); ++components) {
            Component* c = componentDestroyQueue_[components];
            if (c->destroyed_) continue;
            if (c->enabledSeen_) DisableComponent(*c);
            routines_->EndForComponent(*c);
            if (c->created_) c->OnDestroy();
            c->destroyed_ = true;
            c->runs_ = false;
            listsDirty_ = true;
        }
        for (; entities < destroyQueue_.size(); ++entities)
            if (Entity* e = destroyQueue_[entities].Get()) DestroyNow(*e);
    }
    destroyQueue_.clear();
    if (listsDirty_) CompactLists();
    graveyard_.clear();
}

void World::CompactLists() {
    auto dead = [](Component* c) { return c->destroyed_; };
    for (auto* list : {&firstFrameQueue_, &frameList_, &lateList_, &guiList_})
        list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
    // Free destroyed components of surviving objects.
    for (Component* c : componentDestroyQueue_) {
        // Components of a destroyed owner are skipped because they are freed together with it from
        // the graveyard.
        if (!c->destroyed_ || c->entity_->destroyed_) continue;
        Entity& owner = *c->entity_;
        auto& comps = owner.components_;
        for (auto it = comps.begin(); it != comps.end(); ++it)
            if (it->get() == c) {
                comps.erase(it);  // frees c
                ++owner.componentsVersion_;
                break;
            }
    }
    componentDestroyQueue_.clear();
    listsDirty_ = false;
}

void World::Clear() {
    ENG_ASSERT(
        busy_ == 0,
        "World::Clear asked from inside a step: load a scene instead, it switches at the end of the frame");
    BusyScope busy(*this);
    for (auto& s : systems_) s->OnSceneUnload();
    routines_->Clear();
    tweens_->Clear();
    // Roots in reverse so that later objects go first, like a stack unwinding.
    while (!roots_.empty()) DestroyNow(*roots_.back());
    while (!templates_.empty()) DestroyNow(*templates_.back());
    for (Component* c : componentDestroyQueue_) c->destroyed_ = true, c->runs_ = false;
    destroyQueue_.clear();
    delayedDestroys_.clear();
    CompactLists();
    firstFrameQueue_.clear();
    graveyard_.clear();
    sceneName_.clear();
}

// ---------------------------------------------------------------- look-ups

bool World::Visit(const std::function<bool(Entity&)>& fn, bool includeInactive) const {
    auto walk = [&](auto& self, Entity& e) -> bool {
        // Skipping the whole subtree loses nothing, since below an inactive object none can be
        // active.
        if (!includeInactive && !e.activeInHierarchy_) return false;
        if (fn(e)) return true;
        for (Transform* c : e.transform_.children_)
            if (self(self, c->entity())) return true;
        return false;
    };
    for (Entity* r : roots_)
        if (walk(walk, *r)) return true;
    return false;
}

Entity* World::FindByTag(std::string_view tag) const {
    Entity* found = nullptr;
    // The comma expression stores the match and yields true, which ends the walk at the first hit.
    Visit([&](Entity& e) { return e.tag_ == tag ? (found = &e, true) : false; }, false);
    return found;
}

void World::FindAllByTag(std::string_view tag, std::vector<Entity*>& out) const {
    Visit(
        [&](Entity& e) {
            if (e.tag_ == tag) out.push_back(&e);
            return false;
        },
        false);
}

Entity* World::FindByName(std::string_view name) const {
    Entity* found = nullptr;
    Visit([&](Entity& e) { return e.name_ == name ? (found = &e, true) : false; }, false);
    return found;
}

// "A/B/C" splits into root "A" and child path "B/C"; without a slash the whole string is the root
// name. Roots may share a name, so when the child path fails under one, the search goes on with
// the next.
Entity* World::FindPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Entity* r : roots_) {
        if (r->name_ != head) continue;
        if (slash == std::string_view::npos) return r;
        if (Entity* e = r->FindChild(path.substr(slash + 1))) return e;
    }
    return nullptr;
}

Camera* World::mainCamera() const {
    Camera* found = nullptr;
    Visit(
        [&](Entity& e) {
            if (e.tag_ != "MainCamera") return false;
            Camera* c = e.Get<Camera>();
            // A tagged object without a live camera does not end the search, so a later one can
            // still be picked.
            if (c && c->IsLive()) found = c;
            return found != nullptr;
        },
        false);
    return found;
}

int World::LayerIndex(std::string_view name) const {
    // Unnamed layer slots hold empty strings, so an empty name would otherwise match the first of
    // them.
    if (name.empty()) return -1;
    for (size_t i = 0; i < layerNames.size(); ++i)
        if (layerNames[i] == name) return int(i);
    return -1;
}

void World::AddSystem(std::unique_ptr<WorldSystem> system) {
    systems_.push_back(std::move(system));
}

// ---------------------------------------------------------------- frame

void World::Frame(double realDeltaTime) {
    ENG_ASSERT(busy_ == 0, "World::Frame asked from inside a step");
    {
        BusyScope busy(*this);
        Steps(realDeltaTime);
        EndOfFrame();
    }
    SwitchPendingScene();
}

void World::Steps(double realDeltaTime) {
    time_.unscaledDeltaTime = float(realDeltaTime);
    time_.deltaTime = float(realDeltaTime * time_.timeScale);
    time_.time += realDeltaTime * time_.timeScale;
    time_.unscaledTime += realDeltaTime;
    ++time_.frameCount;
    if (finishingOp_) {
        finishingOp_->isDone = true;
        finishingOp_.reset();
    }

    // 1. First-frame steps; ones queued during this pass wait for the next frame.
    const size_t queued = firstFrameQueue_.size();
    for (size_t i = 0; i < queued; ++i) {
        Component* c = firstFrameQueue_[i];
        if (c->destroyed_ || c->started_ || !c->enabledSeen_) continue;
        c->started_ = true;
        c->runs_ = true;
        if (c->type_->steps & kStepFirstFrame) c->OnFirstFrame();
    }
    {
        // Kept: those queued during the pass, and earlier ones still live and waiting. Ones no
        // longer live leave the queue; their next enable queues them again.
        size_t n = 0;
        for (size_t i = 0; i < firstFrameQueue_.size(); ++i) {
            Component* c = firstFrameQueue_[i];
            const bool waits = !c->started_ && !c->destroyed_ && (i >= queued || c->enabledSeen_);
            if (waits)
                firstFrameQueue_[n++] = c;
            else
                c->firstFrameQueued_ = false;
        }
        firstFrameQueue_.resize(n);
    }

    // 2. Physics.
    if (time_.deltaTime > 0)
        for (auto& s : systems_) s->PhysicsStep(time_.deltaTime);
    for (auto& s : systems_) s->BeforeFrame();

    // 3. Per-frame steps. Index loop: steps may add components (appended, not run this frame).
    for (size_t i = 0, n = frameList_.size(); i < n; ++i) {
        Component* c = frameList_[i];
        if (c->runs_) c->OnFrame();
    }

    // 4, 5. Routines and delayed calls, then tweens.
    routines_->Tick();
    tweens_->Tick(time_.deltaTime, time_.unscaledDeltaTime);

    // 6. After-all-per-frame steps, then services that follow them (cameras).
    for (size_t i = 0, n = lateList_.size(); i < n; ++i) {
        Component* c = lateList_[i];
        if (c->runs_) c->OnLateFrame();
    }
    for (auto& s : systems_) s->AfterLateFrame();

    // 7. Immediate-mode GUI.
    for (size_t i = 0, n = guiList_.size(); i < n; ++i) {
        Component* c = guiList_[i];
        if (c->runs_) c->OnGui();
    }
}

// ---------------------------------------------------------------- scenes

bool World::LoadScene(const std::string& name) {
    if (std::find(buildList_.begin(), buildList_.end(), name) == buildList_.end()) {
        Log::Error("Scene '" + name + "' is not in the build list; the current scene stays.");
        return false;
    }
    // Only a note for the end of the frame: of several accepted requests in one frame, the last
    // one wins.
    pendingScene_ = name;
    return true;
}

std::shared_ptr<LoadOperation> World::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<LoadOperation>();
    op->sceneName = name;
    if (LoadScene(name)) pendingOp_ = op;
    return op;
}

void World::SwitchPendingScene() {
    if (pendingScene_.empty()) return;
    std::string name = std::move(pendingScene_);
    // Emptied before the build, so a LoadScene call made while the new scene is being built
    // survives as the next request instead of being wiped.
    pendingScene_.clear();
    std::string error;
    if (!LoadSceneNow(name, error)) Log::Error(error);
    // An asynchronous load reports done on the next frame.
    finishingOp_ = std::move(pendingOp_);
}

bool World::LoadSceneNow(const std::string& name, std::string& error) {
    if (busy_ > 0) {  // the scene being torn down is running the step that asks
        pendingScene_ = name;
        return true;
    }
    if (!builder_) {
        error = "no scene builder is set";
        return false;
    }
    if (!builder_(*this, name, error)) return false;
    ++sceneLoads_;
    return true;
}

void World::StartSceneObjects(const std::vector<Entity*>& roots) {
    auto clear = [](auto& self, Entity& e) -> void {
        e.building_ = false;
        for (Transform* c : e.transform_.children_) self(self, c->entity());
    };
    BusyScope busy(*this);
    for (Entity* r : roots) clear(clear, *r);
    for (auto& sys : systems_) sys->BeforeSceneStart(roots);
    for (Entity* r : roots)
        if (!r->destroyed_ && !r->template_) RefreshActive(*r);
    for (auto& sys : systems_) sys->AfterSceneStart();
}

}  // namespace eng
