#pragma once
// The clock the frame loop keeps. Game time is real time times the time scale.
#include <cstdint>

namespace eng {

struct Time {
    float deltaTime = 0;          // game seconds this frame
    float unscaledDeltaTime = 0;  // real seconds this frame
    float timeScale = 1;
    double time = 0;          // game seconds since start
    double unscaledTime = 0;  // real seconds since start
    uint64_t frameCount = 0;  // frames since the application started, not since the scene
};

}  // namespace eng
