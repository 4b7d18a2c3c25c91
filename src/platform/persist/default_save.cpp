#include "platform/persist/default_save.h"

#include "platform/persist/save_location.h"

namespace eng {
namespace {
struct Defaults {
    SaveFile save;
    Analytics analytics;
    explicit Defaults(const std::filesystem::path& path) : save(path), analytics(AnalyticsQueuePath(path)) {}
};

Defaults& State() {
    static Defaults defaults(ResolveSavePath(std::nullopt, SystemEnvironment()));
    return defaults;
}
}  // namespace

std::filesystem::path AnalyticsQueuePath(const std::filesystem::path& savePath) {
    return savePath.parent_path() / "analytics.jsonl";
}

void SetDefaultSavePath(const std::filesystem::path& path) {
    Defaults& d = State();
    // Assigned in place so that references handed out earlier keep pointing at the default.
    d.save = SaveFile(path);
    d.analytics = Analytics(AnalyticsQueuePath(path));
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
