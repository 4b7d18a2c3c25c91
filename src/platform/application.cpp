/*
 * Publishes Quit to reflection and forwards the call to the component's world.
 */
#include "platform/application.h"

#include "platform/world.h"

namespace eng {

void Application::Describe(TypeBuilder<Application>& t) {
    t.Method("Quit", &Application::Quit);
}

void Application::Quit() {
    world().Quit();
}

}  // namespace eng
