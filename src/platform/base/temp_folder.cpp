/*
 * Takes the base folder from the environment, checks that it exists, then has mkdtemp create a
 * uniquely named folder inside it.
 */
#include "platform/base/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace eng {

bool MakeTempFolder(const std::string& prefix, std::filesystem::path& out, std::string& error) {
    const char* env = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    const std::string base = env && *env ? env : "/tmp";
    const std::string named = env && *env ? "TMPDIR " + base : base;
    struct stat st {};
    if (::stat(base.c_str(), &st) != 0) {
        error = named + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = named + " is not a folder";
        return false;
    }
    // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the real
    // path.
    std::string pattern = (std::filesystem::path(base) / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        error = named + ": " + std::strerror(errno);
        return false;
    }
    out = pattern;
    return true;
}

}  // namespace eng
