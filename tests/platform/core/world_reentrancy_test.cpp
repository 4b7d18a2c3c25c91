// The world's bookkeeping when steps reach back into it: destroys asked during the destroy
// pass, enables and disables piling up before a first frame, an object switched back on from
// its own disable step, and loads or teardowns asked from inside a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/routine_awaiters.h"
#include "platform/core/world.h"

namespace eng {
namespace {

std::vector<std::string> g_log;

// Runs a hook in the step of its choice and logs the steps it sees.
class Hooked : public Component {
  public:
    std::string label;
    std::function<void(Hooked&)> onFrame, onLate, onDisable, onDestroy, onFirst;
    // Unlabelled (as during Add, and in copies), by its object's name.
    void Note(const char* step) { g_log.push_back((label.empty() ? entity().name() : label) + ":" + step); }
    void OnEnable() override { Note("enable"); }
    void OnDisable() override {
        Note("disable");
        if (onDisable) onDisable(*this);
    }
    void OnFirstFrame() override {
        Note("first");
        if (onFirst) onFirst(*this);
    }
    void OnFrame() override {
        if (onFrame) onFrame(*this);
    }
    void OnLateFrame() override {
        if (onLate) onLate(*this);
    }
    void OnDestroy() override {
        Note("destroy");
        if (onDestroy) onDestroy(*this);
    }
};

Hooked& AddHooked(Entity& e, std::string label) {
    Hooked& h = e.Add<Hooked>();
    h.label = std::move(label);
    return h;
}

// Counts the objects the systems are told left the hierarchy.
class DeactivationCounter : public WorldSystem {
  public:
    int* count = nullptr;
    void OnEntityDeactivated(Entity&) override { ++*count; }
};

Routine Forever() {
    while (true) co_await NextFrame{};
}

class WorldReentrancy : public ::testing::Test {
  protected:
    void SetUp() override { g_log.clear(); }
    bool Logged(const std::string& line) const {
        return std::find(g_log.begin(), g_log.end(), line) != g_log.end();
    }
    int deactivated = 0;  // before the world: its teardown still tells the counter
    World world;
};

// A component destroy asked from a destroy step, whatever pass the step runs in, is carried
// out in the same end of frame: the victim's destroy step runs and it is gone.
TEST_F(WorldReentrancy, DestroysAskedFromDestroyStepsRunInTheSameEndOfFrame) {
    enum class First { Object, Component };
    for (First first : {First::Object, First::Component}) {
        g_log.clear();
        World w;
        Entity& doomed = w.Create("doomed");
        Hooked& killer = AddHooked(doomed, "killer");
        Entity& bystander = w.Create("bystander");
        Ref<Hooked> victim = &AddHooked(bystander, "victim");
        Ref<Hooked> second = &AddHooked(bystander, "second");
        // The victim's own destroy step asks for one more object and one more component.
        Entity& far = w.Create("far");
        EntityRef farRef = &far;
        victim->onDestroy = [&](Hooked&) {
            w.Destroy(far);
            w.Destroy(*second.Get());
        };
        killer.onDestroy = [&](Hooked&) { w.Destroy(*victim.Get()); };
        if (first == First::Object)
            w.Destroy(doomed);
        else
            w.Destroy(killer);
        w.Frame(0.1);
        EXPECT_FALSE(victim) << "the component destroyed from a destroy step is gone";
        EXPECT_FALSE(second);
        EXPECT_FALSE(farRef);
        for (const char* line : {"victim:disable", "victim:destroy", "second:destroy"})
            EXPECT_TRUE(std::find(g_log.begin(), g_log.end(), line) != g_log.end()) << line;
        EXPECT_TRUE(bystander.components().empty()) << "both destroyed components are freed";
    }
}

// Switched on in one step and off in a later one, frame after frame, before it ever had a
// first frame: the queue holds it once, however long it goes on.
TEST_F(WorldReentrancy, FirstFrameQueueHoldsAComponentOnce) {
    Entity& target = world.Create("target");
    target.SetActive(false);
    AddHooked(target, "t");
    Hooked& driver = AddHooked(world.Create("driver"), "driver");
    driver.onFrame = [&](Hooked&) { target.SetActive(true); };
    driver.onLate = [&](Hooked&) { target.SetActive(false); };
    for (int i = 0; i < 200; ++i) {
        world.Frame(0.01);
        ASSERT_LE(world.firstFrameQueueSize(), 1u) << "frame " << i;
    }
    EXPECT_FALSE(Logged("t:first")) << "it was never live at the start of a frame";
    driver.onLate = nullptr;  // now it stays on: its first frame comes once
    world.Frame(0.01);
    world.Frame(0.01);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "t:first"), 1);
    EXPECT_EQ(world.firstFrameQueueSize(), 0u);
}

// An object switched back on from its own disable step ends up wholly on: every component
// live, its routines going on, the systems not told it left.
TEST_F(WorldReentrancy, ObjectSwitchedBackOnFromItsDisableStepIsWhollyOn) {
    auto counter = std::make_unique<DeactivationCounter>();
    counter->count = &deactivated;
    world.AddSystem(std::move(counter));
    Entity& parent = world.Create("parent");
    Entity& e = world.Create("e", &parent);
    Hooked& first = AddHooked(e, "first");
    Hooked& second = AddHooked(e, "second");
    world.Create("child", &e);
    RoutineHandle routine = world.routines().Start(second, Forever(), "Forever");
    world.Frame(0.1);
    // Cases: which switch goes off, and who switches it back on.
    struct Case {
        const char* name;
        Entity* off;
        Hooked* flipper;
        int left;  // objects that did leave: the parent, gone and back before its child's turn
    };
    for (const Case& c :
         {Case{"self, first component", &e, &first, 0}, Case{"self, last component", &e, &second, 0},
          Case{"parent off, parent on again", &parent, &second, 1}}) {
        SCOPED_TRACE(c.name);
        deactivated = 0;
        bool once = true;
        c.flipper->onDisable = [&](Hooked&) {
            if (once) c.off->SetActive(true);
            once = false;
        };
        c.off->SetActive(false);
        c.flipper->onDisable = nullptr;
        EXPECT_TRUE(e.activeInHierarchy());
        EXPECT_TRUE(first.IsLive());
        EXPECT_TRUE(second.IsLive());
        EXPECT_TRUE(world.routines().IsRunning(routine)) << "its routines go on";
        EXPECT_EQ(deactivated, c.left) << "no system was told the object left";
        world.Frame(0.1);
    }
    // And it still goes off as usual afterwards.
    deactivated = 0;
    e.SetActive(false);
    EXPECT_FALSE(first.IsLive());
    EXPECT_FALSE(second.IsLive());
    EXPECT_FALSE(world.routines().IsRunning(routine));
    EXPECT_EQ(deactivated, 2) << "the object and its child";
}

// An object being torn down cannot be switched back on from its own disable step: its destroy
// steps then run on a component that is not live, and it leaves the systems.
TEST_F(WorldReentrancy, ObjectBeingDestroyedCannotBeSwitchedBackOn) {
    auto counter = std::make_unique<DeactivationCounter>();
    counter->count = &deactivated;
    world.AddSystem(std::move(counter));
    Entity& e = world.Create("e");
    Hooked& h = AddHooked(e, "h");
    bool liveAtDestroy = true;
    h.onDisable = [&](Hooked& self) { self.entity().SetActive(true); };
    h.onDestroy = [&](Hooked& self) { liveAtDestroy = self.IsLive(); };
    world.Destroy(e);
    world.Frame(0.1);
    EXPECT_FALSE(liveAtDestroy);
    EXPECT_EQ(deactivated, 1);
    EXPECT_EQ(world.entityCount(), 0u);
}

// The first-frame pass runs what was queued before it; a component created or enabled during
// the pass waits for the next frame, as one created during any other step does.
TEST_F(WorldReentrancy, ComponentsQueuedDuringTheFirstFramePassWaitForTheNextFrame) {
    Entity& tmpl = world.CreateTemplate("copy");
    tmpl.Add<Hooked>();
    Entity& sleeper = world.Create("sleeper");
    sleeper.SetActive(false);
    sleeper.Add<Hooked>();
    Hooked& maker = world.Create("maker").Add<Hooked>();
    maker.onFirst = [&](Hooked&) {
        world.Copy(tmpl);
        sleeper.SetActive(true);
    };
    world.Frame(0.1);
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"maker:enable", "maker:first", "copy:enable", "sleeper:enable"}));
    world.Frame(0.1);
    EXPECT_TRUE(Logged("copy:first"));
    EXPECT_TRUE(Logged("sleeper:first"));
}

// A delayed destroy due exactly at a frame's time goes in that frame, for float delays summed
// from float frame times too.
TEST_F(WorldReentrancy, DelayedDestroyDueOnAFrameGoesInThatFrame) {
    struct Case {
        float delay;
        double frameTime;
        int frames;  // the frame it must be gone after
    };
    for (const Case& c : {Case{0.25f, 0.125, 2}, Case{0.1f, 1.0 / 60, 6}, Case{0.5f, 1.0 / 60, 30},
                          Case{1.0f, 0.1, 10}, Case{2.0f, 1.0 / 60, 120}, Case{0.3f, 0.1, 3}}) {
        SCOPED_TRACE(std::to_string(c.delay) + " s at " + std::to_string(c.frameTime));
        World w;
        Entity& e = w.Create("e");
        EntityRef ref = &e;
        w.Destroy(e, c.delay);
        for (int i = 1; i < c.frames; ++i) w.Frame(c.frameTime);
        EXPECT_TRUE(ref) << "not before it is due";
        w.Frame(c.frameTime);
        EXPECT_FALSE(ref) << "gone in the frame it is due";
    }
}

// Asked from inside a step, a teardown or a nested frame is a programmer error.
TEST(WorldContractsDeathTest, TeardownsAndFramesFromInsideAStepAreRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(World&)> ask;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Clear", [](World& w) { w.Clear(); }, "Clear.*inside a step"},
        {"Frame", [](World& w) { w.Frame(0.1); }, "Frame.*inside a step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                World w;
                Hooked& h = AddHooked(w.Create("asker"), "asker");
                h.onFrame = [&](Hooked&) { c.ask(w); };
                w.Frame(0.1);
                w.Frame(0.1);
            },
            c.message);
    }
}

}  // namespace
}  // namespace eng
