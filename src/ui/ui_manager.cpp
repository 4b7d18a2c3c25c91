/*
 * Drives which pages and dialogs are visible by switching their entities on and off. OnCreate
 * gathers them, lets each set itself up, hides them and stops game time; OnFirstFrame then opens
 * the menu. From there OpenPage is the path by which a page gets onto openPagesStack, and
 * openPage, UpdateUI and OnBackPressed all work from the top of that stack. Dialogs stay outside
 * it, so they can show over a page and must be closed separately.
 */
#include "ui/ui_manager.h"

#include "platform/core/camera.h"
#include "platform/core/describe.h"
#include "platform/core/transform.h"
#include "platform/core/tween_shortcuts.h"
#include "platform/core/world.h"
#include "ui/hud_page.h"
#include "ui/loading_page.h"
#include "ui/menu_page.h"

namespace KT::UI {

eng::Ref<UI_Manager> UI_Manager::instance;

namespace {

template <class T>
void Collect(const eng::Entity& root, std::vector<eng::Ref<T>>& out) {
    // The search fills raw pointers; they are stored as Refs, which the rest of the class tests
    // for null before use.
    std::vector<T*> found;
    root.GetAllInChildren<T>(found, true);
    out.assign(found.begin(), found.end());
}

// Switches the whole entity, so other components on it go with it. Null is ignored, which lets
// callers pass the result of Get() unchecked.
void SetActive(const eng::Component* c, bool on) {
    if (c) c->entity().SetActive(on);
}

// One leg of the pulse; the next starts from its completion, for as long as the object lives.
void PulseLeg(eng::EntityRef obj, float startScale, bool growing) {
    // The callback captures a reference and looks the object up again here, so the chain ends once
    // the object is gone. A startScale of 2 grows to 2.4, then shrinks back to 2.
    eng::Entity* e = obj.Get();
    if (!e) return;
    float end = growing ? startScale * 1.2f : startScale;
    eng::TweenScale(e->transform(), end, 1.0f).OnComplete([obj, startScale, growing] {
        PulseLeg(obj, startScale, !growing);
    });
}

}  // namespace

void UI_Manager::Describe(eng::TypeBuilder<UI_Manager>& t) {
    t.Method("OnBackPressed", &UI_Manager::OnBackPressed)
        .Doc("from any page back to the menu; from the menu out of the game")
        .Method("CloseEverythings", &UI_Manager::CloseEverythings)
        .Doc("hides every page and dialog")
        .Method("UpdateUI", &UI_Manager::UpdateUI)
        .Doc("refreshes the open page and its elements");
}

void UI_Manager::OnCreate() {
    instance = this;

    allUIcameras.clear();
    std::vector<eng::Camera*> cameras;
    world().FindAll<eng::Camera>(cameras);
    // Entities are kept instead of cameras because SwitchSceneEssentials turns whole objects on
    // and off.
    for (eng::Camera* c : cameras) allUIcameras.push_back(&c->entity());
    allUIlights.clear();

    openPagesStack.clear();
    // The game stands still until a page sets the time scale again.
    world().time().timeScale = 0;

    // Must come before the closing loops and the page lookups below, since both work only on
    // collected entries.
    Collect(entity(), allPages);
    Collect(entity(), allDialogs);
    Collect(entity(), allElements);

    // Scene-load setup runs for all pages and dialogs before the first of them is hidden.
    for (const auto& page : allPages)
        if (KT_Page* p = page.Get()) p->SetValuesOnSceneLoad();
    for (const auto& dialog : allDialogs)
        if (KT_Dialog* d = dialog.Get()) d->SetValuesOnSceneLoad();

    for (const auto& page : allPages) ClosePage(page.Get());
    for (const auto& dialog : allDialogs) CloseDialog(dialog.Get());

    menuPage = GetPageOfType<::MenuPage>();
    HUDPage = GetPageOfType<::HUDPage>();
    loadingPage = GetPageOfType<::LoadingPage>();
}

void UI_Manager::OnFirstFrame() {
    OpenPage(GetPageOfType<::MenuPage>());
}

void UI_Manager::HideElements(const KT_Page& page) {
    for (const auto& element : page.elements) SetActive(element.Get(), false);
}

// Reopening the page that is already open hides it and shows it again, with its values refreshed.
void UI_Manager::OpenPage(KT_Page* _page) {
    while (!openPagesStack.empty()) {
        // A page that no longer exists gives null here; its entry is still popped, so the loop
        // ends.
        if (KT_Page* top = openPagesStack.back().Get()) {
            HideElements(*top);
            SetActive(top, false);
        }
        openPagesStack.pop_back();
    }
    if (!_page) return;
    for (size_t i = 0; i < allPages.size(); ++i) {
        KT_Page* page = allPages[i].Get();
        // Only a collected page gets shown and pushed. For any other pointer the stack stays empty
        // and openPage() returns null.
        if (page != _page) continue;
        SetActive(page, true);
        page->SetValues();
        // A copy: SetValues of an element may not change the list we walk.
        std::vector<eng::Ref<KT_UIElements>> elements = page->elements;
        for (const auto& ref : elements) {
            if (KT_UIElements* element = ref.Get()) {
                SetActive(element, true);
                element->SetValues();
            }
        }
        openPagesStack.push_back(page);
    }
}

void UI_Manager::ClosePage(KT_Page* _page) {
    if (!_page) return;
    // Popped so that openPage() and UpdateUI stop using a page that is being hidden. A page that
    // is not on top leaves the stack alone.
    if (!openPagesStack.empty() && openPagesStack.back().Get() == _page) openPagesStack.pop_back();
    for (const auto& ref : allPages) {
        if (ref.Get() != _page) continue;
        SetActive(_page, false);
        HideElements(*_page);
    }
}

void UI_Manager::OpenDialog(KT_Dialog* _dialog) {
    if (!_dialog) return;
    for (const auto& ref : allDialogs) {
        if (ref.Get() != _dialog) continue;
        SetActive(_dialog, true);
        _dialog->SetValues();
        // Copied for the same reason as in OpenPage: SetValues runs while the list is being
        // walked.
        std::vector<eng::Ref<KT_UIElements>> elements = _dialog->elements;
        for (const auto& e : elements) {
            if (KT_UIElements* element = e.Get()) {
                SetActive(element, true);
                element->SetValues();
            }
        }
    }
}

void UI_Manager::CloseDialog(KT_Dialog* _dialog) {
    if (!_dialog) return;
    for (const auto& ref : allDialogs)
        if (ref.Get() == _dialog) SetActive(_dialog, false);
}

void UI_Manager::OnBackPressed() {
    if (openPagesStack.empty()) return;
    KT_Page* top = openPagesStack.back().Get();
    // The null test matters: when the open page is gone and there is no menu page, both sides
    // would be null and the game would quit.
    if (top && top == GetPageOfType<::MenuPage>()) {
        world().Quit();
        return;
    }
    if (top) {
        HideElements(*top);
        SetActive(top, false);
    }
    openPagesStack.pop_back();
    // Since OpenPage keeps at most one entry, the stack is normally empty after the pop and the
    // menu is chosen. The target is picked before the call because OpenPage clears the stack.
    KT_Page* next = openPagesStack.empty() ? GetPageOfType<::MenuPage>() : openPagesStack.back().Get();
    OpenPage(next);
}

void UI_Manager::CloseEverythings() {
    for (const auto& ref : allDialogs) {
        if (KT_Dialog* dialog = ref.Get()) {
            SetActive(dialog, false);
            for (const auto& element : dialog->elements) SetActive(element.Get(), false);
        }
    }
    // Pages are hidden without ClosePage, so openPage() still returns the hidden page and UpdateUI
    // still refreshes it until another page is opened.
    for (const auto& ref : allPages) {
        if (KT_Page* page = ref.Get()) {
            SetActive(page, false);
            HideElements(*page);
        }
    }
}

void UI_Manager::UpdateUI() {
    KT_Page* top = openPage();
    if (!top) return;
    // The page refreshes before its elements, the same order as in OpenPage.
    top->SetValues();
    std::vector<eng::Ref<KT_UIElements>> elements = top->elements;
    for (const auto& ref : elements)
        if (KT_UIElements* element = ref.Get()) element->SetValues();
}

void UI_Manager::SwitchSceneEssentials(bool isMenuScene) {
    // Covers the cameras found during OnCreate; one created later is not switched.
    for (const auto& camera : allUIcameras)
        if (eng::Entity* e = camera.Get()) e->SetActive(isMenuScene);
    for (const auto& light : allUIlights)
        if (eng::Entity* e = light.Get()) e->SetActive(isMenuScene);
}

void UI_Manager::ScaleAnimation(float startScale, eng::Entity* obj) {
    if (obj) PulseLeg(obj, startScale, true);
}

KT_Page* UI_Manager::openPage() const {
    return openPagesStack.empty() ? nullptr : openPagesStack.back().Get();
}

}  // namespace KT::UI
