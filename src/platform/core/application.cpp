/*
 * Publishes one callable operation by name and passes it on to the component's world.
 */
#include "platform/core/application.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"

namespace eng {

void Application::Describe(TypeBuilder<Application>& t) {
    t.Method("Quit", &Application::Quit).Doc("ends the game");
}

void Application::Quit() {
    world().Quit();
}

}  // namespace eng
