#pragma once
// Lets a scene end the application, e.g. a button wired to "Application.Quit".
#include "platform/core/reflect.h"

namespace eng {

class Application : public Component {
  public:
    static void Describe(TypeBuilder<Application>& t);
    // Asks the main loop to end (World::Quit).
    void Quit();
};

}  // namespace eng
