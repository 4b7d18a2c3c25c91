/*
 * Runs the show and reset operations on a save database in a temporary directory and compares
 * their printed text and exit codes. The fixture points the process-wide default save path at that
 * directory before each test and puts the earlier path back afterwards, so the commands and
 * eng::DefaultSave() meet on the same file. One test stores four values, lists them and clears
 * them; the other makes the path impossible to open and expects both operations to fail.
 */
#include "app/commands/save_command.h"

#include "../../platform/persist/save_temp_dir.h"
#include "platform/base/log.h"
#include "platform/persist/default_save.h"

#include <gtest/gtest.h>

#include <sstream>

namespace app {
namespace {

using eng::testing::TempDir;

class SaveCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        before_ = eng::DefaultSavePath();
        path_ = dir_ / "save.db";
        eng::SetDefaultSavePath(path_);
    }
    void TearDown() override { eng::SetDefaultSavePath(before_); }

    TempDir dir_;
    std::filesystem::path before_;
    std::filesystem::path path_;
};

TEST_F(SaveCommand, ShowListsEveryEntryAndResetClearsThem) {
    std::ostringstream empty;
    EXPECT_EQ(RunSaveShow(empty), 0);
    EXPECT_EQ(empty.str(), "Save file: " + path_.string() + "\nNo saved values.\n");

    eng::SaveFile& save = eng::DefaultSave();
    ASSERT_TRUE(save.Save("profile.txt?tag=CURRENT_LEVEL", 12));
    ASSERT_TRUE(save.Save("profile.txt?tag=CURRENT_LEVEL_FACTOR", 1.1f));
    ASSERT_TRUE(save.Save("seen", false));
    // The newline, the quotes and the escape byte must come out as visible escapes in the listing,
    // on one line.
    ASSERT_TRUE(save.Save("name", "two\nlines \"quoted\"\x1b[2J"));

    std::ostringstream shown;
    EXPECT_EQ(RunSaveShow(shown), 0);
    // The listing is ordered by key, not by time of saving: "name" was stored last and is printed
    // first.
    EXPECT_EQ(shown.str(), "Save file: " + path_.string() +
                               "\n"
                               "name (string) = \"two\\nlines \\\"quoted\\\"\\x1b[2J\"\n"
                               "profile.txt?tag=CURRENT_LEVEL (int) = 12\n"
                               "profile.txt?tag=CURRENT_LEVEL_FACTOR (float) = 1.1\n"
                               "seen (bool) = false\n");

    std::ostringstream reset;
    EXPECT_EQ(RunSaveReset(reset), 0);
    EXPECT_EQ(reset.str(), "Cleared 4 saved values from " + path_.string() + "\n");
    EXPECT_FALSE(save.Exists("profile.txt?tag=CURRENT_LEVEL"));
    EXPECT_TRUE(std::filesystem::exists(path_)) << "reset clears the entries, it does not delete the file";

    std::ostringstream again;
    EXPECT_EQ(RunSaveShow(again), 0);
    EXPECT_NE(again.str().find("No saved values."), std::string::npos);
}

TEST_F(SaveCommand, UnopenableFileIsReportedWithAFailingExitCode) {
    // A directory at the path cannot be opened as a database file.
    std::filesystem::create_directory(path_);
    eng::LogCapture log;
    std::ostringstream shown, reset;
    EXPECT_EQ(RunSaveShow(shown), 1);
    EXPECT_NE(shown.str().find("Cannot read it: "), std::string::npos) << shown.str();
    EXPECT_EQ(RunSaveReset(reset), 1);
    EXPECT_NE(reset.str().find("Could not clear " + path_.string()), std::string::npos) << reset.str();
}

}  // namespace
}  // namespace app
