/*
 * Registers the shared members of pages, dialogs and elements by name, and gives pages one way to
 * wire a button.
 */
#include "ui/kt_page.h"

#include "platform/core/describe.h"
#include "platform/ui/ui_button.h"
#include "ui/kt_dialog.h"

namespace KT::UI {

void KT_UIElements::Describe(eng::TypeBuilder<KT_UIElements>& t) {
    // A pointer to a virtual method calls the override, so this entry serves derived elements as
    // well.
    t.Method("SetValues", &KT_UIElements::SetValues).Doc("refreshes what the element shows");
}

void KT_Page::Describe(eng::TypeBuilder<KT_Page>& t) {
    t.Field("elements", &KT_Page::elements)
        .Doc("elements shown and refreshed with the page")
        .Method("SetValues", &KT_Page::SetValues)
        .Doc("refreshes what the page shows");
}

void KT_Dialog::Describe(eng::TypeBuilder<KT_Dialog>& t) {
    t.Field("elements", &KT_Dialog::elements)
        .Doc("elements shown with the dialog")
        .Method("SetValues", &KT_Dialog::SetValues)
        .Doc("refreshes what the dialog shows");
}

void KT_Page::BindButton(eng::Button* button, std::function<void()> action) {
    if (!button) return;
    // Pages bind again at each opening; without this, a page opened three times would run the
    // action three times per click.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

}  // namespace KT::UI
