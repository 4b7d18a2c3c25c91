/*
 * Checks the order in which a World calls the steps of its components while objects are created,
 * activated, copied, moved and destroyed. A Recorder writes each step it gets into one global
 * list, which the fixture empties before every test; a test then sets up objects, runs frames and
 * compares the list with the order it expects. Other tests follow handles, lookups, parent changes
 * and the list of moved transforms. Destruction takes effect at the end of a frame, so tests run a
 * frame between asking for it and looking at the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/describe.h"
#include "platform/core/world.h"

namespace eng {
namespace {

// One list for all recorders, so it also shows the order of steps between different objects. It
// lives on from test to test, hence the clear in SetUp.
std::vector<std::string> g_steps;

// Records every engine step as "name:Step".
class Recorder : public Component {
  public:
    std::string label;
    EntityRef other;
    // Not named in Describe, so a copy does not take it over and counts from 0.
    int frames = 0;
    // The fields named here are the ones a copy carries over. For an entity reference that also
    // lets the copy redirect it when it points inside the copied tree.
    static void Describe(TypeBuilder<Recorder>& t) {
        t.Field("label", &Recorder::label).Field("other", &Recorder::other);
    }
    // Uses the label as it is when the step runs, so a step that comes before the label is set is
    // logged with nothing in front of the colon.
    void Log(const char* step) { g_steps.push_back(label + ":" + step); }
    void OnCreate() override { Log("create"); }
    void OnEnable() override { Log("enable"); }
    void OnDisable() override { Log("disable"); }
    void OnFirstFrame() override { Log("first"); }
    void OnFrame() override {
        ++frames;
        Log("frame");
    }
    void OnLateFrame() override { Log("late"); }
    void OnDestroy() override { Log("destroy"); }
};

// Copies a template during its per-frame step, once.
class Spawner : public Component {
  public:
    EntityRef prefab;
    bool done = false;
    void OnFrame() override {
        if (done) return;
        // Without this flag every frame would add another copy.
        done = true;
        // The reference is used unchecked, so prefab must be set before the first frame.
        world().Copy(*prefab.Get(), Vec3(1, 2, 3), Quat(1, 0, 0, 0));
    }
};

// On an active object Add runs create and enable at once, before the label is set. Tests that
// compare those two steps therefore build the object inactive, as a template or through
// BuildEntity, or clear the list afterwards.
Recorder& AddRecorder(Entity& e, const std::string& label) {
    auto& r = e.Add<Recorder>();
    r.label = label;
    return r;
}

class WorldLifecycle : public ::testing::Test {
  protected:
    void SetUp() override { g_steps.clear(); }
    World world;
};

TEST_F(WorldLifecycle, StepsRunInFrameOrderForAnActiveObject) {
    // Built like a scene loader does: fields first, steps when the scene starts.
    Entity& e = world.BuildEntity("a");
    AddRecorder(e, "a");
    EXPECT_TRUE(g_steps.empty());
    // Runs create and enable for the objects handed in. The first-frame step waits for the next
    // Frame, and comes once, ahead of the first per-frame step.
    world.StartSceneObjects({&e});
    world.Frame(0.1f);
    world.Frame(0.1f);
    std::vector<std::string> want = {"a:create", "a:enable", "a:first", "a:frame",
                                     "a:late",   "a:frame",  "a:late"};
    EXPECT_EQ(g_steps, want);
}

TEST_F(WorldLifecycle, InactiveObjectRunsCreationAtFirstActivation) {
    Entity& parent = world.Create("p");
    parent.SetActive(false);
    Entity& child = world.Create("c", &parent);
    AddRecorder(child, "c");
    world.Frame(0.1f);
    EXPECT_TRUE(g_steps.empty()) << "nothing runs under an inactive parent";
    parent.SetActive(true);
    // Switching the parent on runs both steps right away, without a frame in between.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"c:create", "c:enable"}));
    parent.SetActive(false);
    parent.SetActive(true);
    world.Frame(0.1f);
    // The first-frame step is still pending after the off and on, and runs just once when a frame
    // finally comes.
    std::vector<std::string> want = {"c:create", "c:enable", "c:disable", "c:enable",
                                     "c:first",  "c:frame",  "c:late"};
    EXPECT_EQ(g_steps, want) << "creation runs once; enable and disable every time";
}

TEST_F(WorldLifecycle, CopyMadeDuringAFrameStartsNextFrame) {
    Entity& tmpl = world.CreateTemplate("T");
    // The template itself runs no steps. The entries labelled t come from its copy, which carries
    // the label along.
    AddRecorder(tmpl, "t");
    Entity& spawner = world.Create("s");
    spawner.Add<Spawner>().prefab = &tmpl;
    world.Frame(0.1f);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"t:create", "t:enable"}))
        << "no per-frame step in the frame of the copy";
    world.Frame(0.1f);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"t:create", "t:enable", "t:first", "t:frame", "t:late"}));
    // The copy keeps the template's name, and the lookup must give the copy and not the template,
    // as the position below confirms.
    Entity* copy = world.FindByName("T");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 3));
}

TEST_F(WorldLifecycle, CopiesCreateParentBeforeChildrenThenEnable) {
    Entity& tmpl = world.CreateTemplate("Root");
    AddRecorder(tmpl, "root");
    Entity& child = world.BuildEntity("Child", &tmpl);
    AddRecorder(child, "child");
    world.Copy(tmpl);
    // Creation goes through the whole copied tree before anything is enabled, so an enable step
    // can count on every object of the copy having been created.
    std::vector<std::string> want = {"root:create", "child:create", "root:enable", "child:enable"};
    EXPECT_EQ(g_steps, want);
}

TEST_F(WorldLifecycle, CopyRedirectsInnerReferencesAndKeepsOuterOnes) {
    Entity& outside = world.Create("Outside");
    Entity& tmpl = world.CreateTemplate("Root");
    Entity& inner = world.BuildEntity("Inner", &tmpl);
    auto& a = AddRecorder(tmpl, "a");
    a.other = &inner;
    auto& b = AddRecorder(inner, "b");
    b.other = &outside;
    // Both references are set on the originals only. What the copy holds shows which of them were
    // redirected: root to inner lies within the copied tree, inner to outside leaves it.
    Entity& copy = world.Copy(tmpl);
    Entity* copiedInner = copy.FindChild("Inner");
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_NE(copiedInner, &inner);
    EXPECT_EQ(copy.Get<Recorder>()->other.Get(), copiedInner) << "inner reference follows the copy";
    EXPECT_EQ(copiedInner->Get<Recorder>()->other.Get(), &outside) << "outer reference stays";
    EXPECT_EQ(copy.Get<Recorder>()->label, "a") << "scene-set fields are carried";
    EXPECT_EQ(copy.Get<Recorder>()->frames, 0) << "code-kept fields start at their defaults";
}

TEST_F(WorldLifecycle, DestroyIsDeferredToTheEndOfTheFrameAndHandlesGoEmpty) {
    Entity& e = world.Create("a");
    Recorder& r = AddRecorder(e, "a");
    EntityRef ref = &e;
    Ref<Recorder> cref = &r;
    world.Destroy(e);
    EXPECT_TRUE(ref) << "still exists until the end of the frame";
    world.Frame(0.1f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(cref);
    // Read from the back, because adding the recorder and running the frame logged steps before
    // these two.
    EXPECT_EQ(g_steps.back(), "a:destroy");
    EXPECT_EQ(g_steps[g_steps.size() - 2], "a:disable");
    // A new object may reuse the slot; the old handle must stay empty.
    Entity& again = world.Create("b");
    EXPECT_FALSE(ref);
    EXPECT_TRUE(EntityRef(&again));
}

TEST_F(WorldLifecycle, DelayedDestroyCountsGameTime) {
    Entity& e = world.Create("a");
    EntityRef ref = &e;
    world.Destroy(e, 0.25f);
    world.time().timeScale = 0.5f;
    world.Frame(0.2f);  // 0.1 game seconds
    world.Frame(0.2f);
    // 0.4 real seconds have passed, more than the delay, but only 0.2 game seconds. A delay
    // counted in real time would have removed the object by now.
    EXPECT_TRUE(ref);
    world.Frame(0.2f);  // 0.3
    EXPECT_FALSE(ref);
}

TEST_F(WorldLifecycle, DisabledComponentSkipsStepsButObjectStaysActive) {
    Entity& e = world.Create("a");
    Recorder& r = AddRecorder(e, "a");
    world.Frame(0.1f);
    r.SetEnabled(false);
    world.Frame(0.1f);
    // Still 1: the frame run while the component was disabled did not reach it.
    EXPECT_EQ(r.frames, 1);
    r.SetEnabled(true);
    world.Frame(0.1f);
    EXPECT_EQ(r.frames, 2);
}

TEST_F(WorldLifecycle, LookupsFollowHierarchyOrderAndActivity) {
    Entity& a = world.Create("A");
    Entity& b = world.Create("B", &a);
    Entity& c = world.Create("C");
    b.SetTag("Enemy");
    c.SetTag("Enemy");
    AddRecorder(b, "b");
    AddRecorder(c, "c");
    // B comes first because it lies under A, and A's subtree is searched before the next root.
    EXPECT_EQ(world.FindFirst<Recorder>()->label, "b");
    EXPECT_EQ(world.FindByTag("Enemy"), &b);
    EXPECT_EQ(world.FindPath("A/B"), &b);
    b.SetActive(false);
    EXPECT_EQ(world.FindFirst<Recorder>()->label, "c");
    // Passing true takes in inactive objects as well, so B is found again ahead of C.
    EXPECT_EQ(world.FindFirst<Recorder>(true)->label, "b");
    // The object asked is active itself; what rules the component out is the inactive child that
    // holds it.
    EXPECT_EQ(a.GetInChildren<Recorder>(), nullptr);
    EXPECT_EQ(a.GetInChildren<Recorder>(true)->label, "b");
    // The search upward starts at the object itself, and finds the component there even though B
    // is inactive.
    EXPECT_EQ(b.GetInParents<Recorder>()->label, "b");
}

TEST_F(WorldLifecycle, ReparentKeepsOrResetsWorldPose) {
    Entity& p = world.Create("P");
    p.transform().SetPosition(Vec3(10, 0, 0));
    Entity& c = world.Create("C");
    c.transform().SetPosition(Vec3(1, 0, 0));
    c.transform().SetParent(&p.transform(), true);
    EXPECT_NEAR(c.transform().position().x, 1, 1e-5);
    // The world position stays 1 under a parent at 10, so the local one becomes 1 - 10 = -9.
    EXPECT_NEAR(c.transform().localPosition().x, -9, 1e-5);
    c.transform().SetParent(nullptr, true);
    c.transform().SetParent(&p.transform(), false);
    // Detaching with the pose kept left the object at 1. Attaching without keeping it takes that 1
    // as the local position, so the world position is 10 + 1 = 11.
    EXPECT_NEAR(c.transform().position().x, 11, 1e-5);
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {

// Unlinking searches from the back; whichever objects go, the rest keep their order, among
// roots and among a parent's children alike.
TEST_F(WorldLifecycle, DestroyingAnyObjectsKeepsTheOrderOfTheRest) {
    // The first, a middle one, the last, both ends, two apart, and all five. The same positions go
    // from the roots and from the parent's children.
    const std::vector<std::vector<int>> cases = {{0}, {2}, {4}, {0, 4}, {1, 3}, {0, 1, 2, 3, 4}};
    for (const std::vector<int>& gone : cases) {
        World w;
        Entity& parent = w.Create("parent");
        std::vector<Entity*> roots, kids;
        for (int i = 0; i < 5; ++i) {
            roots.push_back(&w.Create("r" + std::to_string(i)));
            kids.push_back(&w.Create("k" + std::to_string(i), &parent));
        }
        for (int i : gone) {
            w.Destroy(*roots[i]);
            w.Destroy(*kids[i]);
        }
        // The destroys above only ask; the objects leave both lists at the end of this frame.
        w.Frame(0.1);
        std::string rootNames, kidNames;
        for (Entity* r : w.roots()) rootNames += r->name() + " ";
        for (size_t i = 0; i < parent.childCount(); ++i) kidNames += parent.Child(i)->name() + " ";
        // The parent was created before the numbered roots and is not destroyed, so it leads the
        // list in every case.
        std::string wantRoots = "parent ", wantKids;
        for (int i = 0; i < 5; ++i)
            if (std::find(gone.begin(), gone.end(), i) == gone.end()) {
                wantRoots += "r" + std::to_string(i) + " ";
                wantKids += "k" + std::to_string(i) + " ";
            }
        EXPECT_EQ(rootNames, wantRoots);
        EXPECT_EQ(kidNames, wantKids);
    }
    // A teardown destroys the roots last to first.
    Entity& a = world.Create("a");
    Entity& b = world.Create("b");
    AddRecorder(a, "a");
    AddRecorder(b, "b");
    // Drops the create and enable steps that adding the recorders has just logged.
    g_steps.clear();
    world.Clear();
    // Each object goes through disable and destroy before the next one is touched.
    EXPECT_EQ(g_steps, (std::vector<std::string>{"b:disable", "b:destroy", "a:disable", "a:destroy"}));
    EXPECT_EQ(world.entityCount(), 0u);
}

TEST_F(WorldLifecycle, MovedTransformsAreListedOnceAndForgottenWhenDestroyed) {
    // Which of five objects move, which of them are destroyed before the list is taken.
    struct Case {
        // An index may appear twice, as in {0, 0, 3}: object 0 moves twice and must still be
        // listed once.
        std::vector<int> moved, destroyed;
    };
    const std::vector<Case> cases = {
        {{}, {}},      {{0, 1, 2, 3, 4}, {}}, {{0, 0, 3}, {}},
        {{1, 2}, {1}}, {{0, 4}, {4}},         {{0, 1, 2, 3, 4}, {0, 2, 4}},
    };
    for (const Case& c : cases) {
        World w;
        std::vector<Entity*> objects;
        for (int i = 0; i < 5; ++i) objects.push_back(&w.Create("o" + std::to_string(i)));
        std::vector<Transform*> taken;
        w.TakeMovedTransforms(taken);  // what creation listed
        // The y of 1 gives object 0 a position other than the origin too, so it really moves.
        for (int i : c.moved) objects[i]->transform().SetPosition(Vec3(float(i), 1, 0));
        for (int i : c.destroyed) w.Destroy(*objects[i]);
        // Carries out the destroys, so the list is taken when those objects no longer exist.
        w.Frame(0.1);
        w.TakeMovedTransforms(taken);
        std::vector<std::string> names;
        // Follows each pointer back to its object, so a destroyed transform left in the list would
        // be read after its end.
        for (Transform* t : taken) names.push_back(t->entity().name());
        // The order of the list is not part of the check, so both sides are compared in name
        // order.
        std::sort(names.begin(), names.end());
        std::vector<std::string> want;
        for (int i = 0; i < 5; ++i) {
            const bool moved = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
            const bool gone = std::find(c.destroyed.begin(), c.destroyed.end(), i) != c.destroyed.end();
            if (moved && !gone) want.push_back("o" + std::to_string(i));
        }
        EXPECT_EQ(names, want);
        // Taking the list empties it. The vector still holds the earlier result when passed in, so
        // this also shows that the call replaces its contents and does not append to them.
        w.TakeMovedTransforms(taken);
        EXPECT_TRUE(taken.empty());
        // Listed again after being taken.
        if (std::find(c.destroyed.begin(), c.destroyed.end(), 0) == c.destroyed.end()) {
            // Done only where object 0 survived, since its pointer leads nowhere once it is
            // destroyed, as in the last case. A scale change counts as a move, too.
            objects[0]->transform().SetLocalScale(Vec3(2));
            w.TakeMovedTransforms(taken);
            ASSERT_EQ(taken.size(), 1u);
            EXPECT_EQ(taken[0], &objects[0]->transform());
        }
    }
}

}  // namespace
}  // namespace eng
