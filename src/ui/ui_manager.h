#pragma once
// The scene's single owner of the user interface: collects the pages, dialogs and elements
// among its descendants on creation, keeps the open page on a stack (at most one page), and
// opens, closes and refreshes them on request. Showing and hiding is done by activating and
// deactivating their scene objects.
#include <vector>

#include "platform/core/reflect.h"
#include "ui/kt_dialog.h"
#include "ui/kt_page.h"
#include "ui/kt_ui_elements.h"

class MenuPage;
class HUDPage;
class LoadingPage;

namespace KT::UI {

class UI_Manager : public eng::Component {
  public:
    static eng::Ref<UI_Manager> instance;

    eng::Ref<::MenuPage> menuPage;
    // Enemies reach the super-power meter through this page.
    eng::Ref<::HUDPage> HUDPage;
    eng::Ref<::LoadingPage> loadingPage;
    // Every page, dialog and element among the descendants, inactive ones included, in hierarchy order.
    std::vector<eng::Ref<KT_Page>> allPages;
    std::vector<eng::Ref<KT_Dialog>> allDialogs;
    std::vector<eng::Ref<KT_UIElements>> allElements;

    static void Describe(eng::TypeBuilder<UI_Manager>& t);

    void OnCreate() override;
    void OnFirstFrame() override;

    // Closes the open page (and its elements), then shows `_page` and its elements, running
    // SetValues() on the page before the elements. A page not collected only closes the open one.
    void OpenPage(KT_Page* _page);
    void ClosePage(KT_Page* _page);
    void OpenDialog(KT_Dialog* _dialog);
    // Hides the dialog; its elements are left as they are.
    void CloseDialog(KT_Dialog* _dialog);

    // The first collected entry of type T, in array order; null when none is.
    template <class T>
    T* GetPageOfType() const {
        return FirstOf<T>(allPages);
    }
    template <class T>
    T* GetDialogOfType() const {
        return FirstOf<T>(allDialogs);
    }
    template <class T>
    T* GetUIElementOfType() const {
        return FirstOf<T>(allElements);
    }

    // From any page back to the menu; from the menu out of the application.
    void OnBackPressed();
    // Hides every dialog and page with their elements; the stack keeps its page.
    void CloseEverythings();
    // Refreshes the open page and its elements; does nothing when no page is open.
    void UpdateUI();
    // An endless pulse of obj's scale between startScale x 1.2 and startScale, a second each way.
    void ScaleAnimation(float startScale, eng::Entity* obj);

    // The open page, or null (after creation and before the first frame, or once it is gone).
    KT_Page* openPage() const;

  private:
    template <class T, class List>
    static T* FirstOf(const List& list) {
        for (const auto& ref : list)
            if (T* t = dynamic_cast<T*>(ref.Get())) return t;
        return nullptr;
    }
    void HideElements(const KT_Page& page);
    void SwitchSceneEssentials(bool isMenuScene);

    std::vector<eng::EntityRef> allUIcameras;
    // The engine has no light component; kept for the scene-essentials switch.
    std::vector<eng::EntityRef> allUIlights;
    std::vector<eng::Ref<KT_Page>> openPagesStack;
};

}  // namespace KT::UI
