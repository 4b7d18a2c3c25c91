#pragma once
// A fresh private folder for temporary files, under $TMPDIR (or /tmp when it is not set).
#include <filesystem>
#include <string>

namespace eng {

// Makes <temp>/<prefix>XXXXXX. False with the reason ("TMPDIR /x is not a folder") when $TMPDIR
// is not a usable folder; the standard library's temp_directory_path throws there instead.
bool MakeTempFolder(const std::string& prefix, std::filesystem::path& out, std::string& error);

}  // namespace eng
