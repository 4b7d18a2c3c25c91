/*
 * Copies the framebuffer bound for reading into memory as RGBA, flips it and makes it opaque, and
 * hands such a buffer to stb_image_write. Both sides use the same layout: width * 4 bytes a row,
 * without padding.
 */
#include "app/viewer/png.h"

#include <cstring>

#include <stb_image_write.h>

#include "app/viewer/gl.h"

namespace app {

std::vector<uint8_t> ReadFramebuffer(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // OpenGL's rows run bottom up; pictures run top down.
    size_t row = size_t(width) * 4;
    std::vector<uint8_t> line(row);
    // Swaps rows from both ends inwards through one spare row. With an odd height the middle row
    // stays put: height 5 swaps 0 with 4 and 1 with 3.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = pixels.data() + size_t(y) * row;
        uint8_t* b = pixels.data() + size_t(height - 1 - y) * row;
        std::memcpy(line.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, line.data(), row);
    }
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;  // the picture is opaque
    return pixels;
}

bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
        error = file.string() + ": cannot write the picture";
        return false;
    }
    return true;
}

}  // namespace app
