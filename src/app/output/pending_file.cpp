/*
 * Replaces an output file in one step, so a reader of the final path does not meet half-written
 * text. Open creates a temporary file in the target's folder, Commit writes and flushes it and
 * renames it over the target, and Drop discards it. Open must succeed before each Commit; fd_ and
 * temp_ record what is still pending.
 */
#include "app/output/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {
namespace fs = std::filesystem;

PendingFile::~PendingFile() {
    Drop();
}

bool PendingFile::Open(const fs::path& path, std::string& error) {
    // A second Open gives up the earlier temporary file before its name is overwritten.
    Drop();
    std::error_code ec;
    if (path.empty() || path.filename().empty()) {
        error = "cannot write '" + path.string() + "': not a file name";
        return false;
    }
    if (fs::is_directory(path, ec)) {
        error = "cannot write " + path.string() + ": it is a folder";
        return false;
    }
    const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // The temporary file shares the target's folder because rename cannot cross filesystems:
    // "out/a.json" gives "out/.a.json.XXXXXX". mkstemp fills in the X's in place, so pattern then
    // holds the real name.
    std::string pattern = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    fd_ = fd;
    path_ = path;
    temp_ = pattern;
    return true;
}

bool PendingFile::Commit(const std::string& text, std::string& error) {
    if (fd_ < 0) {
        error = "no file to write";
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        // write may take fewer bytes than asked, so each pass continues from done.
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, so a full disk is reported instead. The message is
            // built before Drop, whose system calls may change errno.
            error = "cannot write " + path_.string() + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            Drop();
            return false;
        }
        done += size_t(n);
    }
    const bool closed = ::fsync(fd_) == 0 && ::close(fd_) == 0;
    const int closeErrno = errno;
    fd_ = -1;
    if (!closed || ::rename(temp_.c_str(), path_.c_str()) != 0) {
        error = "cannot write " + path_.string() + ": " + std::strerror(closed ? errno : closeErrno);
        Drop();
        return false;
    }
    // The temporary name is gone after the rename; clearing it keeps the destructor from unlinking
    // that path.
    temp_.clear();
    return true;
}

// May be called repeatedly: both members are reset, so a second call does nothing.
void PendingFile::Drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

}  // namespace app
