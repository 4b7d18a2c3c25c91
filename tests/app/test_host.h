#pragma once
// A host on the project's own content with a throw-away save, started on a scene: the start of
// the tests that play a shipped scene through the game's own loop.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/host/host.h"

namespace test_host {

// False, with the reason recorded as a test failure, when the host or the scene cannot start.
inline bool Start(app::Host& host, const std::string& scene, std::optional<eng::Vec2> screen = {}) {
    app::HostOptions o;
    o.contentDir = app::DefaultContentDir();
    o.temporarySave = true;
    o.screen = screen;
    std::string error;
    if (!host.Init(o, error) || !host.StartScene(scene, error)) {
        ADD_FAILURE() << scene << ": " << error;
        return false;
    }
    return true;
}

}  // namespace test_host
