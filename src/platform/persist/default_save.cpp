#include "platform/persist/default_save.h"

#include "platform/persist/save_location.h"

#include <algorithm>

namespace eng {
namespace {
struct Defaults {
    SaveFile save;
    Analytics analytics;
    explicit Defaults(const std::filesystem::path& path) : save(path), analytics(AnalyticsQueuePath(path)) {
        Quiet();
    }
    // One warning for the folder: the save file's.
    void Quiet() {
        analytics.SetQuietWhen([this] { return save.Warned(); });
    }
};

Defaults& State() {
    static Defaults defaults(ResolveSavePath(std::nullopt, SystemEnvironment()));
    return defaults;
}
}  // namespace

std::filesystem::path AnalyticsQueuePath(const std::filesystem::path& savePath) {
    namespace fs = std::filesystem;
    // The queue goes only where a save file can live: never beside a device, a folder standing in
    // for the file, or the kernel's own trees.
    std::error_code ec;
    const fs::file_status status = fs::status(savePath, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) return {};
    const fs::path real = fs::weakly_canonical(fs::absolute(savePath, ec), ec);
    for (const char* name : {"/proc", "/sys", "/dev"}) {
        const fs::path system(name);
        if (std::mismatch(real.begin(), real.end(), system.begin(), system.end()).second == system.end())
            return {};
    }
    return savePath.parent_path() / "analytics.jsonl";
}

void SetDefaultSavePath(const std::filesystem::path& path) {
    Defaults& d = State();
    // Assigned in place so that references handed out earlier keep pointing at the default.
    d.save = SaveFile(path);
    d.analytics = Analytics(AnalyticsQueuePath(path));
    d.Quiet();
}

const std::filesystem::path& DefaultSavePath() {
    return State().save.Path();
}

SaveFile& DefaultSave() {
    return State().save;
}

Analytics& DefaultAnalytics() {
    return State().analytics;
}

}  // namespace eng
