#pragma once
// Files a hostile user puts where the program expects a content file: a FIFO, a device, a link
// out of the folder, a file over the size limit (sparse: no disk is used), JSON nested too deep,
// bytes that are not UTF-8. Shared by the tests of every surface that reads files.
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace eng::testing {

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Replaces whatever is at path with a FIFO nobody writes to.
inline bool MakeFifo(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// Replaces whatever is at path with a symbolic link to target.
inline void MakeLink(const std::filesystem::path& path, const std::filesystem::path& target) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::create_symlink(target, path, ec);
}

// Replaces whatever is at path with a device node reading like /dev/zero; false where the
// process may not make one (only root may).
inline bool MakeZeroDevice(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return ::mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0;
}

// A file of `bytes` bytes that takes no disk space.
inline void MakeSparse(const std::filesystem::path& path, uint64_t bytes) {
    WriteText(path, "{");
    std::filesystem::resize_file(path, bytes);
}

// A JSON value nested `depth` lists deep.
inline std::string DeepJson(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

constexpr uid_t kNobody = 65534;

// Runs body in a child process as the unprivileged user nobody (permissions mean nothing to root);
// returns what it reports, or "skip: ..." when the user cannot be changed.
inline std::string AsNobody(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        if (::getuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            report = "skip: cannot become nobody";
        if (report.empty()) report = body();
        if (::write(fds[1], report.data(), report.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child did not end cleanly)";
    return report;
}

}  // namespace eng::testing
