// Outside text made safe to print and to write as JSON: bad UTF-8 replaced, control characters
// blanked, a cut made on a character boundary.
#include "app/output/clean_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace app {
namespace {

// Each row runs one input through ValidUtf8, which replaces bad bytes but keeps control
// characters, and PrintableText, which also turns each control character into a space. The second
// test covers TailOnBoundary, which cuts long text from the front.
TEST(CleanText, BadBytesBecomeReplacementCharacters) {
    // These three bytes encode U+FFFD. One stands for each bad byte, so a character missing its
    // last byte gives two.
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* name;
        std::string in, valid, printable;
    } rows[] = {
        {"plain", "squad fell", "squad fell", "squad fell"},
        {"good UTF-8 stays", "\xE2\x82\xAC 5 \xC3\xA9", "\xE2\x82\xAC 5 \xC3\xA9", "\xE2\x82\xAC 5 \xC3\xA9"},
        {"a character cut at its end", "ab\xE2\x82", "ab" + fffd + fffd, "ab" + fffd + fffd},
        {"a lone continuation byte",
         "\x82"
         "ab",
         fffd + "ab", fffd + "ab"},
        {"bytes never valid", "\xFF\xC0\xAF", fffd + fffd + fffd, fffd + fffd + fffd},
        {"an overlong slash", "\xE0\x80\xAF", fffd + fffd + fffd, fffd + fffd + fffd},
        {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd, fffd + fffd + fffd},
        {"terminal escapes", "\x1B[2J\x1B]0;owned\x07", "\x1B[2J\x1B]0;owned\x07", " [2J ]0;owned "},
        {"a forged row", "x |\n| 9 | 1 |", "x |\n| 9 | 1 |", "x | | 9 | 1 |"},
        {"a C1 control",
         "a\xC2\x9B"
         "b",
         "a\xC2\x9B"
         "b",
         "a b"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ValidUtf8(r.in), r.valid);
        EXPECT_EQ(PrintableText(r.in), r.printable);
        // By default dump throws on invalid UTF-8, so this proves the cleaned text can be written
        // as JSON.
        EXPECT_NO_THROW((void)nlohmann::json(ValidUtf8(r.in)).dump());
    }
}

TEST(CleanText, TailsStartOnACharacterBoundary) {
    std::string euros;
    for (int i = 0; i < 300; ++i) euros += "\xE2\x82\xAC";  // three bytes each
    // Of 900 bytes, keeping 400 or 401 gives 399, while 402 and 3 fit exactly.
    for (size_t keep : {size_t(400), size_t(401), size_t(402), size_t(3)}) {
        SCOPED_TRACE(keep);
        const std::string_view tail = TailOnBoundary(euros, keep);
        EXPECT_LE(tail.size(), keep);
        // At most two bytes are given up to reach a boundary.
        EXPECT_GT(tail.size() + 3, keep);
        EXPECT_EQ(ValidUtf8(tail), tail);
    }
    EXPECT_EQ(TailOnBoundary("short", 400), "short");
}

}  // namespace
}  // namespace app
