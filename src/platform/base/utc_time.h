#pragma once
// The current UTC time as text in a strftime format, for file names and report stamps.
#include <ctime>
#include <string>

namespace eng {

inline std::string UtcTime(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[64];
    std::strftime(buf, sizeof buf, format, &utc);
    return buf;
}

}  // namespace eng
