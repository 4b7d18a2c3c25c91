#pragma once
// Reading the frame just drawn and writing it as a PNG.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace app {

// RGBA rows of the current framebuffer, top row first.
std::vector<uint8_t> ReadFramebuffer(int width, int height);

// False with a message when the file cannot be written.
bool WritePng(const std::filesystem::path& file, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error);

}  // namespace app
