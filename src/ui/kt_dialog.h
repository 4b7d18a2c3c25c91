#pragma once
// A panel shown over the open page; not stacked, opened and closed on its own.
#include <vector>

#include "platform/core/reflect.h"
#include "ui/kt_ui_elements.h"

namespace KT::UI {

class KT_Dialog : public eng::Component {
  public:
    // The elements shown with the dialog.
    std::vector<eng::Ref<KT_UIElements>> elements;

    static void Describe(eng::TypeBuilder<KT_Dialog>& t);

    // Fills the dialog; runs each time it opens.
    virtual void SetValues() = 0;
    // Runs once when the UI manager is created.
    virtual void SetValuesOnSceneLoad() = 0;
};

}  // namespace KT::UI
