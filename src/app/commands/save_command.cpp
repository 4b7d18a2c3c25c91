#include "app/commands/save_command.h"

#include "platform/base/log.h"
#include "platform/persist/default_save.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace app {
namespace {

// Keys and strings come from the file: escape control characters so one entry stays one line
// and nothing reaches the terminal as a control sequence.
std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", c);
                    out += buf;
                } else {
                    out += char(c);
                }
        }
    }
    return out;
}

// Tells what was moved aside as unreadable since `from`; true when anything was.
bool TellMovedAside(const eng::SaveFile& save, size_t from, std::ostream& out) {
    const auto& aside = save.MovedAside();
    for (size_t i = from; i < aside.size(); ++i)
        out << "The save file could not be read (" << aside[i].reason << "); moved it to "
            << aside[i].path.string() << "\n";
    return aside.size() > from;
}

// The commands say what they find themselves; the file's own warnings would only repeat it.
struct QuietLog {
    int sink = eng::Log::AddSink([](eng::LogLevel, std::string_view) {});  // a sink stops the echo
    ~QuietLog() { eng::Log::RemoveSink(sink); }
};

}  // namespace

int RunSaveShow(std::ostream& out) {
    QuietLog quiet;
    eng::SaveFile& save = eng::DefaultSave();
    out << "Save file: " << save.Path().string() << "\n";
    const size_t asideBefore = save.MovedAside().size();
    std::string error;
    std::vector<eng::SaveEntry> entries = save.Entries(&error);
    if (TellMovedAside(save, asideBefore, out)) {
        out << "No saved values are left.\n";
        return 1;
    }
    if (!error.empty()) {
        out << "Cannot read it: " << error << "\n";
        return 1;
    }
    if (entries.empty()) {
        out << "No saved values.\n";
        return 0;
    }
    for (const eng::SaveEntry& e : entries) {
        std::string value = Printable(e.value);
        if (e.type == eng::SaveType::String) value = "\"" + value + "\"";
        out << Printable(e.key) << " (" << eng::SaveTypeName(e.type) << ") = " << value << "\n";
    }
    return 0;
}

int RunSaveReset(std::ostream& out) {
    QuietLog quiet;
    eng::SaveFile& save = eng::DefaultSave();
    const size_t asideBefore = save.MovedAside().size();
    std::string error;
    const size_t count = save.Entries(&error).size();
    TellMovedAside(save, asideBefore, out);
    eng::SaveStatus status = error.empty() ? save.Clear() : eng::SaveStatus{false, error};
    if (!status) {
        out << "Could not clear " << save.Path().string() << ": " << status.error << "\n";
        return 1;
    }
    out << "Cleared " << count << (count == 1 ? " saved value" : " saved values") << " from "
        << save.Path().string() << "\n";
    return 0;
}

}  // namespace app
