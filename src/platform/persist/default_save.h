#pragma once
// The process's default save file and analytics queue, which the game's save store and game
// manager use. The command line sets the path (from --save and the environment) before anything
// loads; otherwise it is resolved from the environment on first use.
#include "platform/persist/analytics.h"
#include "platform/persist/save_file.h"

#include <filesystem>

namespace eng {

// Points the default save file, and the analytics queue beside it, at a new path. References
// returned earlier stay valid and follow the change; reports kept in memory are dropped.
void SetDefaultSavePath(const std::filesystem::path& path);
const std::filesystem::path& DefaultSavePath();

SaveFile& DefaultSave();
// Writes to "analytics.jsonl" in the save file's folder (see AnalyticsQueuePath).
Analytics& DefaultAnalytics();

// The analytics queue that belongs beside a save file: "analytics.jsonl" in its folder, or empty
// (reports kept in memory only) when the save path is not a file's, such as a device or /proc.
std::filesystem::path AnalyticsQueuePath(const std::filesystem::path& savePath);

}  // namespace eng
