#pragma once
// A picture made by `squadrun shot` in a child process (picture.h) and the JSON line the shot
// reports: the start of the picture tests that look at a scene file of their own.
#include <gtest/gtest.h>

#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "picture.h"

namespace shot_picture {

// The smallest box holding the pixels of [x0, x1) that pass the test; empty when none does.
struct Box {
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
    bool empty() const { return count == 0; }
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};
inline Box Find(const Picture& pic, int x0, int x1, const std::function<bool(Picture::Px)>& test, int top = 0,
                int bottom = -1) {
    Box b;
    if (bottom < 0) bottom = pic.height;
    for (int y = top; y < bottom; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(pic.FromTop(x, y))) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y);
                ++b.count;
            }
    return b;
}

// Shoots frame `frames` of the scene (a name or a file) at that size into `out`; false (with the
// reason as a failure) when the shot or the picture fails. `report` gets the shot's JSON line.
inline bool Shoot(const std::string& scene, const std::filesystem::path& out, uint64_t frames, int width,
                  int height, Picture& pic, nlohmann::json* report = nullptr, const std::string& extra = "") {
    // The GL driver keeps allocations of its own to the end, which the sanitizer build's leak
    // checker would report as the executable's.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string cmd = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' " + SQUADRUN_EXE +
                      " shot \"" + scene + "\" --frames " + std::to_string(frames) + " --size " +
                      std::to_string(width) + "x" + std::to_string(height) + " --out " + out.string() + " " +
                      extra + " 2>&1";
    std::string output;
    int status = RunCommand(cmd, output);
    EXPECT_EQ(status, 0) << output;
    if (status != 0) return false;
    if (report) {
        // The last line is the shot's; game log lines come before it.
        size_t end = output.find_last_not_of('\n');
        size_t start = output.rfind('\n', end);
        *report =
            nlohmann::json::parse(output.substr(start == std::string::npos ? 0 : start + 1), nullptr, false);
    }
    bool read = pic.Load(out);
    EXPECT_TRUE(read) << "no picture: " << output;
    return read;
}

}  // namespace shot_picture
