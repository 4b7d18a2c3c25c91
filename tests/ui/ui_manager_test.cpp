/*
 * Checks how UI_Manager shows, hides and refreshes pages, dialogs and their elements. The fixture
 * builds a tree of five pages and a dialog, each with one element; Start runs the creation steps,
 * in which the manager collects and hides them, and the first Frame opens the menu. Entries in a
 * shared log prove which refreshes ran and in what order, while active flags prove what is shown.
 * Tests that read the log after an action clear it first, so that the entries come from the call
 * under test.
 */
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/transform.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "ui/hud_page.h"
#include "ui/loading_page.h"
#include "ui/menu_page.h"
#include "ui/pause_page.h"

namespace {

using KT::UI::KT_Dialog;
using KT::UI::KT_Page;
using KT::UI::KT_UIElements;
using KT::UI::UI_Manager;

// Shared by the logging classes, so entries from pages, dialogs and elements stand in one order.
// SetUp empties it because it outlives each test's fixture.
std::vector<std::string> g_log;

// Writes each refresh to the log under its object's name.
class LoggingElement : public KT_UIElements {
  public:
    void SetValues() override { g_log.push_back(entity().name() + ".SetValues"); }
};

class LoggingPage : public KT_Page {
  public:
    void SetValues() override { g_log.push_back(entity().name() + ".SetValues"); }
    void SetValuesOnSceneLoad() override { g_log.push_back(entity().name() + ".OnSceneLoad"); }
};

// A second page type derived from the first, so look-ups by base and by exact type can give
// different answers.
class OtherPage : public LoggingPage {};

class LoggingDialog : public KT_Dialog {
  public:
    void SetValues() override { g_log.push_back(entity().name() + ".SetValues"); }
    void SetValuesOnSceneLoad() override { g_log.push_back(entity().name() + ".OnSceneLoad"); }
};

// A UI tree built the way a scene load builds it: every object first, then the creation steps,
// the manager's (on the root) before its descendants'.
class UiManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        eng::InstallEngineSystems(world);
        root = &world.BuildEntity("UI");
        // The manager is added before its pages exist, so it can find them only in its creation
        // steps, once Start runs.
        manager = &root->Add<UI_Manager>();
        menu = AddPage<MenuPage>("Menu", menuElement);
        hud = AddPage<HUDPage>("HUD", hudElement);
        pause = AddPage<PausePage>("Pause", pauseElement);
        first = AddPage<LoggingPage>("First", firstElement);
        second = AddPage<OtherPage>("Second", secondElement);
        eng::Entity& d = world.BuildEntity("Dialog", root);
        dialog = &d.Add<LoggingDialog>();
        eng::Entity& de = world.BuildEntity("DialogElement", &d);
        dialogElement = &de.Add<LoggingElement>();
        dialog->elements.push_back(dialogElement);
    }

    // Builds a page under the root with one child element and links the two by hand; the element
    // is handed back through the reference. The order of these calls is the order in which the
    // manager lists the pages.
    template <class P>
    P* AddPage(const std::string& name, LoggingElement*& element) {
        eng::Entity& e = world.BuildEntity(name, root);
        P* page = &e.Add<P>();
        eng::Entity& child = world.BuildEntity(name + "Element", &e);
        element = &child.Add<LoggingElement>();
        page->elements.push_back(element);
        return page;
    }

    void Start() { world.StartSceneObjects({root}); }
    void Frame() { world.Frame(1.0 / 60); }

    static bool Shown(const eng::Component* c) { return c->entity().activeInHierarchy(); }
    // Which of the pages, dialogs and their elements are shown, as names.
    std::vector<std::string> ActiveNames() const {
        // Names come in the fixed order of the list below, not in the order of opening, and an
        // object under a hidden parent is left out.
        std::vector<std::string> names;
        for (const eng::Component* c : std::vector<const eng::Component*>{
                 menu, menuElement, hud, hudElement, pause, pauseElement, first, firstElement, second,
                 secondElement, dialog, dialogElement})
            if (c->entity().activeInHierarchy()) names.push_back(c->entity().name());
        return names;
    }

    eng::World world;
    eng::Entity* root = nullptr;
    UI_Manager* manager = nullptr;
    MenuPage* menu = nullptr;
    HUDPage* hud = nullptr;
    PausePage* pause = nullptr;
    LoggingPage* first = nullptr;
    OtherPage* second = nullptr;
    LoggingDialog* dialog = nullptr;
    LoggingElement *menuElement = nullptr, *hudElement = nullptr, *pauseElement = nullptr;
    LoggingElement *firstElement = nullptr, *secondElement = nullptr, *dialogElement = nullptr;
};

TEST_F(UiManagerTest, CreationHidesEverythingAndStopsTimeThenTheFirstFrameOpensTheMenu) {
    Start();
    EXPECT_EQ(UI_Manager::instance.Get(), manager);
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_EQ(ActiveNames(), std::vector<std::string>{}) << "pages, dialogs and elements start hidden";
    // ActiveNames can't tell an element hidden by its parent from one switched off itself;
    // activeSelf can.
    for (const eng::Component* c : {menuElement, hudElement, firstElement})
        EXPECT_FALSE(c->entity().activeSelf()) << "closing a page hides its elements too";
    // The menu, HUD and pause pages write no log, so just the three logging objects appear.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"First.OnSceneLoad", "Second.OnSceneLoad", "Dialog.OnSceneLoad"}))
        << "every page, then every dialog, in hierarchy order";
    // Five pages, but six elements: one for each page and one for the dialog.
    ASSERT_EQ(manager->allPages.size(), 5u);
    EXPECT_EQ(manager->allPages[0].Get(), menu);
    EXPECT_EQ(manager->allPages[4].Get(), second);
    EXPECT_EQ(manager->allElements.size(), 6u);
    EXPECT_EQ(manager->menuPage.Get(), menu);
    EXPECT_EQ(manager->HUDPage.Get(), hud);
    EXPECT_EQ(manager->loadingPage.Get(), nullptr);
    EXPECT_EQ(manager->openPage(), nullptr);

    Frame();
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Menu", "MenuElement"}));
    EXPECT_EQ(manager->openPage(), menu);
    EXPECT_EQ(world.time().timeScale, 0.0f) << "the menu keeps the game standing";
}

TEST_F(UiManagerTest, OpeningAPageClosesTheOpenOneAndRefreshesThePageBeforeItsElements) {
    Start();
    Frame();
    // Drops the entries left by the creation steps and by the menu's opening.
    g_log.clear();
    manager->OpenPage(first);
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"First", "FirstElement"}));
    EXPECT_FALSE(menuElement->entity().activeSelf()) << "the closed page's elements are hidden themselves";
    EXPECT_EQ(g_log, (std::vector<std::string>{"First.SetValues", "FirstElement.SetValues"}));
    EXPECT_EQ(manager->openPage(), first);

    // The open page again: closed and reopened, refreshed anew.
    g_log.clear();
    manager->OpenPage(first);
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"First", "FirstElement"}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"First.SetValues", "FirstElement.SetValues"}));

    // A page the manager did not collect only closes the open one.
    eng::Entity& stray = world.Create("Stray");
    LoggingPage& strayPage = stray.Add<LoggingPage>();
    g_log.clear();
    // This page was created after the manager had collected its own, so it is neither recorded as
    // open nor refreshed.
    manager->OpenPage(&strayPage);
    EXPECT_EQ(ActiveNames(), std::vector<std::string>{});
    EXPECT_EQ(manager->openPage(), nullptr);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(UiManagerTest, BackLeadsFromAnyPageToTheMenuAndFromTheMenuOut) {
    Start();
    Frame();
    manager->OpenPage(pause);
    manager->OnBackPressed();
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Menu", "MenuElement"}));
    EXPECT_EQ(manager->openPage(), menu);
    EXPECT_FALSE(world.quitRequested());

    manager->OnBackPressed();
    EXPECT_TRUE(world.quitRequested());
    EXPECT_EQ(manager->openPage(), menu) << "quitting leaves the menu open";
}

TEST_F(UiManagerTest, DialogsOpenOverThePageAndCloseWithoutTheirElements) {
    Start();
    Frame();
    g_log.clear();
    manager->OpenDialog(dialog);
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Menu", "MenuElement", "Dialog", "DialogElement"}));
    EXPECT_EQ(g_log, (std::vector<std::string>{"Dialog.SetValues", "DialogElement.SetValues"}));

    manager->CloseDialog(dialog);
    // DialogElement is missing here only because its parent is hidden; its own flag stays on,
    // unlike those of a closed page's elements.
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Menu", "MenuElement"}));
    EXPECT_TRUE(dialogElement->entity().activeSelf()) << "closing a dialog leaves its elements as they are";
    EXPECT_EQ(manager->openPage(), menu);
}

TEST_F(UiManagerTest, CloseEverythingsHidesAllButKeepsTheStack) {
    Start();
    Frame();
    manager->OpenDialog(dialog);
    manager->CloseEverythings();
    EXPECT_EQ(ActiveNames(), std::vector<std::string>{});
    // Hiding does not touch the record of what is open, so openPage still names the hidden menu.
    EXPECT_EQ(manager->openPage(), menu);
}

TEST_F(UiManagerTest, TypeLookUpsReturnTheFirstMatchInArrayOrder) {
    Start();
    // A look-up takes the first entry whose type is, or derives from, the one asked for; with no
    // match it gives null, as for LoadingPage, which this tree lacks.
    EXPECT_EQ(manager->GetPageOfType<LoggingPage>(), first)
        << "Second is a LoggingPage too, but listed later";
    EXPECT_EQ(manager->GetPageOfType<OtherPage>(), second);
    EXPECT_EQ(manager->GetPageOfType<KT_Page>(), menu) << "a base type matches every page";
    EXPECT_EQ(manager->GetPageOfType<LoadingPage>(), nullptr);
    EXPECT_EQ(manager->GetDialogOfType<LoggingDialog>(), dialog);
    EXPECT_EQ(manager->GetUIElementOfType<LoggingElement>(), menuElement);
}

TEST_F(UiManagerTest, UpdateUiRefreshesTheOpenPageOnlyAndNeedsOne) {
    Start();
    // Start has logged the scene-load entries; left in, they would fail the check for an empty
    // log.
    g_log.clear();
    manager->UpdateUI();  // nothing open yet: nothing to refresh
    EXPECT_TRUE(g_log.empty());

    Frame();
    manager->OpenPage(first);
    manager->OpenDialog(dialog);
    g_log.clear();
    manager->UpdateUI();
    // The dialog is open over the page and stays so, yet has no entry of its own.
    EXPECT_EQ(g_log, (std::vector<std::string>{"First.SetValues", "FirstElement.SetValues"}));
    EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"First", "FirstElement", "Dialog", "DialogElement"}));
}

TEST_F(UiManagerTest, EveryNewManagerTakesOverTheSingleton) {
    Start();
    // The first manager still exists when the second runs its creation steps, so the singleton
    // must go to the latest, not stay with the first.
    eng::Entity& again = world.BuildEntity("UI 2");
    UI_Manager& later = again.Add<UI_Manager>();
    world.StartSceneObjects({&again});
    EXPECT_EQ(UI_Manager::instance.Get(), &later);
}

TEST_F(UiManagerTest, ScaleAnimationPulsesBetweenTheStartScaleAndATenthAndAFifthMore) {
    Start();
    Frame();  // the menu opens and stops the game; the pulse runs in game time
    world.time().timeScale = 1;
    eng::Entity& obj = world.Create("Pulse");
    manager->ScaleAnimation(1, &obj);
    const float dt = 1.0f / 64;  // a second is a whole number of frames
    struct Mark {
        int frames;
        float scale;
    };
    // Carries on across the marks, so each one adds 64 frames: a leg up to 1.2, a leg back to 1.0,
    // twice over.
    int done = 0;
    for (Mark m : {Mark{64, 1.2f}, Mark{128, 1.0f}, Mark{192, 1.2f}, Mark{256, 1.0f}}) {
        for (; done < m.frames; ++done) world.Frame(dt);
        EXPECT_NEAR(obj.transform().localScale().x, m.scale, 1e-5f) << "after " << m.frames << " frames";
        EXPECT_FLOAT_EQ(obj.transform().localScale().y, obj.transform().localScale().z);
    }
    // 288 is 256 + 32 frames, half a leg, so x must lie strictly between the two ends.
    for (; done < 288; ++done) world.Frame(dt);  // half way up again
    float mid = obj.transform().localScale().x;
    EXPECT_GT(mid, 1.0f);
    EXPECT_LT(mid, 1.2f);

    world.Destroy(obj);
    world.Frame(dt);
    // More than three legs' time, in which a pulse still running would keep its tween in the
    // count.
    for (int i = 0; i < 200; ++i) world.Frame(dt);  // the pulse ends with its object, quietly
    EXPECT_EQ(world.tweens().activeCount(), 0u);
}

}  // namespace
