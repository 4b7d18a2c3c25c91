/*
 * Feeds malformed settings texts to the parser and checks that they are refused with a message
 * naming the file and the place of the fault, and that a valid text is accepted.
 */
#include "platform/scene/project_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace eng {
namespace {

TEST(ProjectSettingsText, HostileSettingsAreClearErrors) {
    struct Case {
        std::string text;
        const char* message;  // empty: accepted
    };
    // In the first case the text before the brackets is 11 characters and the outer object is
    // level 1, so the 1000th bracket, at column 1011, opens level 1001.
    const Case cases[] = {
        {R"({"layers": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "project.json: line 1, column 1011: lists and objects nest deeper than 1000 levels"},
        {R"({"tags": [)", "project.json: line 1, column 11: syntax error"},
        {R"({"screen": [0, 1920]})", "project.json: /screen: screen size must be between 1 and 16384 pixels"},
        {R"({"frameTime": -1})", "project.json: /frameTime: expected a frame time in seconds (0 < t <= 1)"},
        {R"({"scenes": {"A": "/etc/passwd"}})",
         "project.json: /scenes/A: path '/etc/passwd' must be relative"},
        {R"({"layers": ["Default"], "tags": ["Player"], "screen": [1080, 1920], "frameTime": 0.02})", ""},
    };
    for (const Case& c : cases) {
        ProjectSettings s;
        std::string error;
        bool ok = ParseProjectSettings(c.text, "/content", "project.json", s, error);
        EXPECT_EQ(ok, *c.message == 0) << c.text.substr(0, 60) << ": " << error;
        // The comparison covers just the start, so an error may carry more detail; an empty
        // message matches any error, which leaves the accepted case to the check above.
        EXPECT_EQ(error.substr(0, std::string(c.message).size()), c.message) << c.text.substr(0, 60);
    }
}

}  // namespace
}  // namespace eng
