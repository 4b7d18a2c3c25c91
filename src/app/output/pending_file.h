#pragma once
// An output file made at the start of long work, so a bad path is found before the work, and
// written whole at the end: the text goes to a temporary file beside it, renamed into place.
// Dropped unwritten, it leaves nothing behind.
#include <filesystem>
#include <string>

namespace app {

class PendingFile {
  public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Makes the temporary file; false with "cannot write PATH: reason".
    bool Open(const std::filesystem::path& path, std::string& error);
    // Writes the text and puts the file in place; false with a message.
    bool Commit(const std::string& text, std::string& error);
    // Removes the temporary file (also done by the destructor).
    void Drop();

  private:
    std::filesystem::path path_, temp_;
    int fd_ = -1;
};

}  // namespace app
