// What the hierarchy refuses from its caller: an object under its own subtree (by re-parenting
// or by copying), a parent from another world, and changes to an object already destroyed.
// Each would leave a loop, a tree shared by two worlds or a freed object in the hierarchy.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace eng {
namespace {

// root > child > grandchild, and a second world's object.
struct Tree {
    World world, other;
    Entity& root = world.Create("root");
    Entity& child = world.Create("child", &root);
    Entity& grandchild = world.Create("grandchild", &child);
    Entity& stranger = other.Create("stranger");
};

TEST(HierarchyDeathTest, AnObjectNeverGoesUnderItsOwnSubtree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(Tree&)> ask;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"parented under itself", [](Tree& t) { t.root.transform().SetParent(&t.root.transform()); },
         "cannot parent an object under its own subtree"},
        {"parented under its child", [](Tree& t) { t.root.transform().SetParent(&t.child.transform()); },
         "cannot parent an object under its own subtree"},
        {"parented under its grandchild",
         [](Tree& t) { t.root.transform().SetParent(&t.grandchild.transform(), false); },
         "cannot parent an object under its own subtree"},
        {"a child under its own child",
         [](Tree& t) { t.child.transform().SetParent(&t.grandchild.transform()); },
         "cannot parent an object under its own subtree"},
        {"copied under itself", [](Tree& t) { t.world.Copy(t.root, &t.root); },
         "cannot copy an object under its own subtree"},
        {"copied under its grandchild",
         [](Tree& t) { t.world.Copy(t.root, Vec3(1), Quat(1, 0, 0, 0), &t.grandchild); },
         "cannot copy an object under its own subtree"},
        {"built as a copy under its child", [](Tree& t) { t.world.BuildCopy(t.root, &t.child); },
         "cannot copy an object under its own subtree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        EXPECT_DEATH(c.ask(t), c.message);
    }
}

TEST(HierarchyDeathTest, AParentIsAnObjectOfTheSameWorld) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(Tree&)> ask;
    };
    const std::vector<Case> cases = {
        {"re-parented", [](Tree& t) { t.child.transform().SetParent(&t.stranger.transform()); }},
        {"created", [](Tree& t) { t.world.Create("new", &t.stranger); }},
        {"built", [](Tree& t) { t.world.BuildEntity("new", &t.stranger); }},
        {"copied", [](Tree& t) { t.world.Copy(t.child, &t.stranger); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        EXPECT_DEATH(c.ask(t), "a parent in another world");
    }
}

// Runs a hook from its object's destroy step, when the object is destroyed but still reachable.
class OnDestroyHook : public Component {
  public:
    std::function<void(Entity&)> hook;
    void OnDestroy() override { hook(entity()); }
};

struct Objects {
    World& world;
    Entity &self, &child, &elsewhere;
};

// Destroys an object with a child, and asks from its destroy step.
void DestroyAsking(const std::function<void(Objects&)>& ask) {
    World w;
    Entity& elsewhere = w.Create("elsewhere");
    Entity& doomed = w.Create("doomed");
    Entity& child = w.Create("child", &doomed);
    Objects o{w, doomed, child, elsewhere};
    doomed.Add<OnDestroyHook>().hook = [&](Entity&) { ask(o); };
    w.Destroy(doomed);
    w.Frame(0.1);
}

// Once its destroy steps run, a subtree is destroyed as a whole: an object taken out of it, or
// put into it, would stay in the hierarchy after it is freed.
TEST(HierarchyDeathTest, ADestroyedSubtreeIsNotChangedFromItsDestroySteps) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(Objects&)> ask;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"re-parented", [](Objects& o) { o.self.transform().SetParent(&o.elsewhere.transform()); },
         "re-parenting a destroyed object"},
        {"its child taken out", [](Objects& o) { o.child.transform().SetParent(nullptr); },
         "re-parenting a destroyed object"},
        {"given a component", [](Objects& o) { o.self.Add<OnDestroyHook>().hook = [](Entity&) {}; },
         "adding a component to a destroyed object"},
        {"its child given a component",
         [](Objects& o) { o.child.Add<OnDestroyHook>().hook = [](Entity&) {}; },
         "adding a component to a destroyed object"},
        {"given a new child", [](Objects& o) { o.world.Create("new", &o.self); },
         "a parent already destroyed"},
        {"another object put under it",
         [](Objects& o) { o.elsewhere.transform().SetParent(&o.child.transform()); },
         "a parent already destroyed"},
        {"a copy put under it", [](Objects& o) { o.world.Copy(o.elsewhere, &o.child); },
         "a parent already destroyed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(DestroyAsking(c.ask), c.message);
    }
}

}  // namespace
}  // namespace eng
