#pragma once
// A piece of a page or dialog that refreshes what it shows; the UI manager activates it with its
// page and calls SetValues() after the page's own.
#include "platform/core/reflect.h"

namespace KT::UI {

class KT_UIElements : public eng::Component {
  public:
    static void Describe(eng::TypeBuilder<KT_UIElements>& t);
    // Refreshes what the element shows.
    virtual void SetValues() = 0;
};

}  // namespace KT::UI
