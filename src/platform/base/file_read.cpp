/*
 * Reads whole files into strings with a size limit, reporting failure as a false result plus a
 * reason text. The path is opened first and then judged through the open descriptor, so the type
 * and size checked belong to the very file that is read. The snapshot class sits on top: it runs
 * that read once per path and answers later requests from its map, failures included.
 */
#include "platform/base/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace eng {
namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISREG(mode)) return "a file";
    return "not a file";
}

// Owns the descriptor, so each early return in the read below closes it; a negative value means
// the open failed and there is nothing to close.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// Picks the largest unit that fits and keeps three significant digits: 1536 bytes gives "1.5 KB".
std::string ByteSize(uint64_t bytes) {
    constexpr uint64_t kK = 1024, kM = kK * 1024, kG = kM * 1024;
    char text[64];
    if (bytes >= kG)
        std::snprintf(text, sizeof text, "%.3g GB", double(bytes) / double(kG));
    else if (bytes >= kM)
        std::snprintf(text, sizeof text, "%.3g MB", double(bytes) / double(kM));
    else if (bytes >= kK)
        std::snprintf(text, sizeof text, "%.3g KB", double(bytes) / double(kK));
    else
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    return text;
}

bool ReadRegularFile(const std::filesystem::path& file, uint64_t maxBytes, std::string& text,
                     std::string& reason) {
    // Non-blocking, so that opening a FIFO with no writer returns at once; checked before a read.
    Fd f{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) {
        reason = errno == ENOENT ? "no such file" : std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = KindOf(st.st_mode) + ", not a regular file";
        return false;
    }
    if (uint64_t(st.st_size) > maxBytes) {
        reason = ByteSize(uint64_t(st.st_size)) + ", over the limit of " + ByteSize(maxBytes);
        return false;
    }
    // The file is now known to be regular, so the flag needed only for the open is dropped before
    // reading.
    const int flags = ::fcntl(f.fd, F_GETFL);
    if (flags >= 0) ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
    std::string out;
    out.resize(size_t(st.st_size));
    size_t done = 0;
    // A file that grows while it is read is read up to the limit and refused past it.
    for (;;) {
        // A full buffer doesn't prove the end of the file, so it grows until read returns 0. The
        // cap is one byte past the limit: with a limit of 100 and a 100-byte file, the buffer
        // becomes 101 and the next read returns 0; a 101st byte would fill it and be refused here.
        if (done == out.size()) {
            if (out.size() > maxBytes) {
                reason = "more than " + ByteSize(maxBytes) + ", over the limit";
                return false;
            }
            // At most the size plus 64 KB, so it fits a size_t on 32-bit targets too.
            out.resize(static_cast<size_t>(std::min<uint64_t>(maxBytes + 1, out.size() + 65536)));
        }
        const ssize_t n = ::read(f.fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            return false;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    // Cuts off the unread tail, which also covers a file that shrank after its size was taken.
    out.resize(done);
    if (out.size() > maxBytes) {
        reason = "more than " + ByteSize(maxBytes) + ", over the limit";
        return false;
    }
    text = std::move(out);
    return true;
}

bool FileSnapshot::Read(const std::filesystem::path& file, uint64_t maxBytes, std::string& text,
                        std::string& reason) {
    // Normalised by text alone, so "a/./b" and "a/b" share an entry.
    const std::string key = file.lexically_normal().string();
    auto it = files_.find(key);
    if (it == files_.end()) {
        Entry e;
        std::string why;
        e.ok = ReadRegularFile(file, maxBytes, e.text, why);
        if (!e.ok) e.text = why;
        it = files_.emplace(key, std::move(e)).first;
    }
    // The entry may have been read under a larger limit, so this call's own limit is applied to
    // the kept text.
    if (it->second.ok && it->second.text.size() > maxBytes) {
        reason = ByteSize(it->second.text.size()) + ", over the limit of " + ByteSize(maxBytes);
        return false;
    }
    (it->second.ok ? text : reason) = it->second.text;
    return it->second.ok;
}

}  // namespace eng
