#pragma once
// `squadrun check [SCENE ...]`: loads each scene (all build-listed ones by default) and reports,
// one line each, what the game would trip over: a load error, an error logged while it starts,
// or a content rule broken. The status is 0 when nothing was found, 1 otherwise, 2 on bad use.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct CheckOptions {
    std::vector<std::string> scenes;  // names in the build list or scene files; empty: the build list
    std::filesystem::path content;
};

int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
