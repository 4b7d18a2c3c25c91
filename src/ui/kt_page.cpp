#include "ui/kt_page.h"

#include "platform/ui/ui_button.h"
#include "ui/kt_dialog.h"

namespace KT::UI {

void KT_UIElements::Describe(eng::TypeBuilder<KT_UIElements>& t) {
    t.Method("SetValues", &KT_UIElements::SetValues);
}

void KT_Page::Describe(eng::TypeBuilder<KT_Page>& t) {
    t.Field("elements", &KT_Page::elements).Method("SetValues", &KT_Page::SetValues);
}

void KT_Dialog::Describe(eng::TypeBuilder<KT_Dialog>& t) {
    t.Field("elements", &KT_Dialog::elements).Method("SetValues", &KT_Dialog::SetValues);
}

void KT_Page::BindButton(eng::Button* button, std::function<void()> action) {
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

}  // namespace KT::UI
