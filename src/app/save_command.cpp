/*
 * Lists or clears the values in the default save file and reports the outcome on the given stream.
 * Both commands read the entries first and return 1 with a message if that fails, or 0 on success.
 * An empty file is a success too.
 */
#include "app/save_command.h"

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
    // Taken as unsigned so that bytes from 0x80 up, as in UTF-8 text, pass through; as negative
    // chars they would fall below 0x20 and be escaped.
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
            // Doubled so that a backslash followed by n in the text stays distinct from an escaped
            // line break.
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    // The escape takes four characters and a terminator, for example \x1b for byte
                    // 0x1b.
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

}  // namespace

int RunSaveShow(std::ostream& out) {
    eng::SaveFile& save = eng::DefaultSave();
    out << "Save file: " << save.Path().string() << "\n";
    std::string error;
    std::vector<eng::SaveEntry> entries = save.Entries(&error);
    // Tested before the empty case, so a file that cannot be read is not reported as having no
    // values.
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
    eng::SaveFile& save = eng::DefaultSave();
    std::string error;
    // Counted before Clear, which leaves nothing to count. If reading fails, Clear is not called
    // and the read error becomes the status.
    const size_t count = save.Entries(&error).size();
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
