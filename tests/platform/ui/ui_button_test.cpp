/*
 * Clicks buttons in a small UI scene and checks which calls run, in what order, and which survive
 * removal or copying. A button's onClick holds WiredCall entries in `calls`, which name a target
 * and a described method, beside code listeners added with AddListener. Wire builds the first kind
 * against Panel, whose methods append to g_calls. UiScene::Click then runs a press frame and a
 * release frame, after which most tests compare that shared list. Since it outlives a single test,
 * the fixture empties it before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/application.h"
#include "platform/core/describe.h"
#include "ui_test_scene.h"

namespace eng {
namespace {

using uitest::UiScene;

std::vector<std::string> g_calls;

// A scene component whose operations buttons are wired to.
class Panel : public Component {
  public:
    std::string label;
    // The strings are the names FindMethod looks up, so each name passed to Wire must match one
    // registered here.
    static void Describe(TypeBuilder<Panel>& t) {
        t.Field("label", &Panel::label).Method("Open", &Panel::Open).Method("Add", &Panel::Add);
    }
    void Open() { g_calls.push_back(label + ".Open"); }
    void Add(int n) { g_calls.push_back(label + ".Add " + std::to_string(n)); }
};

// The looked-up method is stored unchecked, so `method` has to be a name Panel describes. `args`
// is a JSON array with one entry per parameter: empty for Open, [2] for Add(int).
WiredCall Wire(Entity& target, const char* method, Json args = Json::array()) {
    WiredCall call;
    call.target = &target;
    call.type = &TypeOf<Panel>();
    call.method = TypeOf<Panel>().FindMethod(method);
    call.args = std::make_shared<const Json>(std::move(args));
    return call;
}

class UiButton : public ::testing::Test {
  protected:
    void SetUp() override { g_calls.clear(); }
    UiScene s;
};

TEST_F(UiButton, RemovingListenersKeepsSceneWiredCalls) {
    Entity& panelObject = s.world.Create("Panel");
    panelObject.Add<Panel>().label = "p";
    Button& button = s.AddButton("Start", {0, 0}, {200, 100});
    button.onClick.calls.push_back(Wire(panelObject, "Open"));
    button.onClick.calls.push_back(Wire(panelObject, "Add", Json::array({2})));
    button.onClick.AddListener([] { g_calls.push_back("code 1"); });
    button.onClick.AddListener([] { g_calls.push_back("code 2"); });

    s.Click(s.At({0, 0}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Open", "p.Add 2", "code 1", "code 2"}))
        << "wired calls first, then code listeners in the order added";

    // Re-binding the way pages do: remove the code listeners, add the one action.
    for (int round = 0; round < 3; ++round) {
        // Three rounds show that removal really empties the list: if old listeners stayed, one
        // click would log "action" three times.
        button.onClick.RemoveAllListeners();
        button.onClick.AddListener([] { g_calls.push_back("action"); });
    }
    g_calls.clear();
    s.Click(s.At({0, 0}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Open", "p.Add 2", "action"}));

    button.onClick.RemoveAllListeners();
    g_calls.clear();
    s.Click(s.At({0, 0}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Open", "p.Add 2"}));
}

TEST_F(UiButton, ListenerThatRebindsDuringTheClickRunsOnce) {
    Button& button = s.AddButton("B", {0, 0}, {200, 100});
    int runs = 0;
    // A named std::function captured by reference lets the listener add itself again. It empties
    // the listener list while that list is being run, and the replacement must wait for the next
    // click: one click gives runs == 1 with one listener left.
    std::function<void()> rebind = [&] {
        ++runs;
        button.onClick.RemoveAllListeners();
        button.onClick.AddListener(rebind);
    };
    button.onClick.AddListener(rebind);
    s.Click(s.At({0, 0}));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(button.onClick.listenerCount(), 1u);
}

TEST_F(UiButton, CopiedButtonCallsIntoTheCopyAndDropsCodeListeners) {
    Entity& tmpl = s.world.CreateTemplate("Row");
    tmpl.Add<Panel>().label = "template";
    Entity& face = s.world.BuildEntity("Face", &tmpl);
    UiRect& rect = face.Add<UiRect>();
    rect.size = {200, 100};
    Button& button = face.Add<Button>();
    // The call targets the template's root from a button on its child. Copying must redirect it to
    // the copy's own root, which the differing labels reveal: "copy.Open" rather than
    // "template.Open".
    button.onClick.calls.push_back(Wire(tmpl, "Open"));
    int codeRuns = 0;
    button.onClick.AddListener([&] { ++codeRuns; });

    Entity& copy = s.world.Copy(tmpl, Vec3(0), Quat(1, 0, 0, 0), s.canvas);
    copy.Get<Panel>()->label = "copy";
    Button* copied = copy.FindChild("Face")->Get<Button>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->onClick.listenerCount(), 0u) << "code listeners belong to the code, not the scene";
    s.Click(s.At({0, 0}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"copy.Open"}));
    EXPECT_EQ(codeRuns, 0);
}

TEST_F(UiButton, ScriptedClickObeysInteractable) {
    Button& button = s.AddButton("B", {0, 0}, {200, 100});
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    const MethodInfo* click = TypeOf<Button>().FindMethod("Click");
    ASSERT_NE(click, nullptr);
    // A false result means the call succeeded. It accounts for the single expected click, because
    // the direct Click() after SetInteractable(false) adds none.
    EXPECT_FALSE(click->call(button, Json::array()));
    button.SetInteractable(false);
    button.Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiButton, SceneFilesNameTheUiTypesAndApplicationQuitCanBeWired) {
    TypeRegistry registry;
    RegisterEngineTypes(registry);
    for (const char* name : {"UiCanvas", "UiRect", "CanvasGroup", "Image", "Button", "TextLabel", "Slider"})
        EXPECT_NE(registry.Find(name), nullptr) << name;

    Entity& app = s.world.Create("App");
    app.Add<Application>();
    Button& button = s.AddButton("Quit", {0, 0}, {200, 100});
    // Filled in by hand because Wire is tied to Panel. The type comes from the registry by name,
    // so this also covers the lookup by type name.
    WiredCall call;
    call.target = &app;
    call.type = registry.Find("Application");
    ASSERT_NE(call.type, nullptr);
    call.method = call.type->FindMethod("Quit");
    ASSERT_NE(call.method, nullptr);
    button.onClick.calls.push_back(call);
    EXPECT_FALSE(s.world.quitRequested());
    s.Click(s.At({0, 0}));
    EXPECT_TRUE(s.world.quitRequested());
}

}  // namespace
}  // namespace eng
