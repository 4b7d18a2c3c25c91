#pragma once
// Whole-file reads of outside files. Only a regular file is read: a FIFO, a device or a socket
// is refused without blocking, and a file over the caller's limit is refused by its size, so
// that a hostile path ends in a message, never in a hang or an exhausted memory.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace eng {

// Limits of the files the program reads whole (the messages name them).
inline constexpr uint64_t kMaxSettingsBytes = 1ull << 20;       // project.json: 1 MB
inline constexpr uint64_t kMaxSceneBytes = 64ull << 20;         // a scene or template file: 64 MB
inline constexpr uint64_t kMaxInputScriptBytes = 16ull << 20;   // an input script: 16 MB
inline constexpr uint64_t kMaxBalancePartBytes = 256ull << 20;  // a balance part: 256 MB

// "64 MB", "1.5 GB", "512 bytes".
std::string ByteSize(uint64_t bytes);

// Reads a regular file of at most maxBytes into text. False with a reason to put after the
// file's name: "no such file", "a FIFO, not a regular file", "3 GB, over the limit of 64 MB".
bool ReadRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string& text,
                     std::string& reason);

// The bytes of files as first read: a check and the load after it see the same text even when a
// file is replaced between the two.
class FileSnapshot {
  public:
    // ReadRegularFile the first time a path is asked for; its kept text after that.
    bool Read(const std::filesystem::path& file, uint64_t maxBytes, std::string& text, std::string& reason);

  private:
    struct Entry {
        bool ok = false;
        std::string text;  // or the reason
    };
    std::map<std::string, Entry> files_;
};

}  // namespace eng
