#pragma once
// A full screen (menu, heads-up display, ...), shown and hidden by the UI manager through its
// scene object. SetValues() runs each time the page opens.
#include <functional>
#include <vector>

#include "platform/core/reflect.h"
#include "ui/kt_ui_elements.h"

namespace eng {
class Button;
}

namespace KT::UI {

class KT_Page : public eng::Component {
  public:
    // The elements shown and refreshed with the page.
    std::vector<eng::Ref<KT_UIElements>> elements;

    static void Describe(eng::TypeBuilder<KT_Page>& t);

    // Fills the page and binds its buttons; runs each time the page opens.
    virtual void SetValues() = 0;
    // Runs once when the UI manager is created.
    virtual void SetValuesOnSceneLoad() {}

  protected:
    // Leaves the button with exactly one code listener, `action`; wired scene calls stay.
    static void BindButton(eng::Button* button, std::function<void()> action);
};

}  // namespace KT::UI
