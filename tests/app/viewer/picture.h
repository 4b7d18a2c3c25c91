#pragma once
// A picture `squadrun shot` wrote, read back with stb_image, and its pixels read either way up:
// from the top as the file lies, or from the bottom as the engine counts screen pixels.
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shot_picture {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    struct Px {
        int r, g, b;
    };
    // x from the left, y from the top (as the file lies).
    Px FromTop(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // x from the left, y from the bottom (the engine's screen convention), kept inside the picture.
    Px FromBottom(int x, int y) const {
        return FromTop(std::clamp(x, 0, width - 1), std::clamp(height - 1 - y, 0, height - 1));
    }
    // The share of pixels inside [x0, x1) x [y0, y1) (engine pixels) that pass the test.
    double Share(float x0, float y0, float x1, float y1, const std::function<bool(Px)>& test) const {
        int n = 0, hit = 0;
        for (int y = int(y0); y < int(y1); ++y)
            for (int x = int(x0); x < int(x1); ++x) {
                ++n;
                hit += test(FromBottom(x, y)) ? 1 : 0;
            }
        return n ? double(hit) / n : 0;
    }
    // Reads a PNG file as RGBA; false (and an empty picture) when it cannot be read.
    bool Load(const std::filesystem::path& file) {
        int channels = 0;
        stbi_uc* data = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
        if (!data) {
            width = height = 0;
            rgba.clear();
            return false;
        }
        rgba.assign(data, data + size_t(width) * size_t(height) * 4);
        stbi_image_free(data);
        return true;
    }
};

// Runs a shell command; its output (give it "2>&1" for both streams) goes to `output`. The exit
// status as pclose gives it, -1 when the command could not start.
inline int RunCommand(const std::string& cmd, std::string& output) {
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
    return ::pclose(p);
}

}  // namespace shot_picture
