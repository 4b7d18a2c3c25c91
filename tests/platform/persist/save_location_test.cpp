/*
 * Checks how the path of the save file is chosen from an explicit path and the environment. The
 * first test resolves a table of cases against a fake environment, so the outcome does not depend
 * on the machine; the second checks that the real lookup reads the variables of the process.
 */
#include "platform/persist/save_location.h"

#include <gtest/gtest.h>

#include <map>

namespace eng {
namespace {

EnvLookup FakeEnv(std::map<std::string, std::string> vars) {
    // The lambda owns its copy of the map, so the lookup outlives the call. A missing name gives
    // nullopt, which differs from a variable set to "".
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(SaveLocation, ExplicitPathThenVariableThenDataHomeThenHome) {
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> explicitPath;
        std::map<std::string, std::string> env;
        std::filesystem::path expected;
    };
    const std::map<std::string, std::string> all = {
        {"SQUADRUN_SAVE", "/env/my.db"}, {"XDG_DATA_HOME", "/data"}, {"HOME", "/home/p"}};
    // Most cases leave a lower choice available, so a wrong order gives a wrong path. With nothing
    // set, the result is relative to the working directory.
    const std::vector<Case> cases = {
        {"--save wins over everything", "/cli/save.db", all, "/cli/save.db"},
        {"relative --save is kept as given", "here.db", all, "here.db"},
        {"empty --save counts as none", std::filesystem::path(), all, "/env/my.db"},
        {"variable names the whole file", std::nullopt, all, "/env/my.db"},
        {"data home",
         std::nullopt,
         {{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/p"}},
         "/data/squadrun/save.db"},
        {"empty variable is unset",
         std::nullopt,
         {{"SQUADRUN_SAVE", ""}, {"XDG_DATA_HOME", "/data"}},
         "/data/squadrun/save.db"},
        {"relative data home is ignored",
         std::nullopt,
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "/home/p"}},
         "/home/p/.local/share/squadrun/save.db"},
        {"home", std::nullopt, {{"HOME", "/home/p"}}, "/home/p/.local/share/squadrun/save.db"},
        {"no home at all", std::nullopt, {}, "squadrun/save.db"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveSavePath(c.explicitPath, FakeEnv(c.env)), c.expected) << c.name;
}

TEST(SaveLocation, SystemEnvironmentReadsTheProcessEnvironment) {
    ::setenv("SQUADRUN_LOCATION_TEST", "value", 1);
    ::unsetenv("SQUADRUN_LOCATION_TEST_UNSET");
    EnvLookup env = SystemEnvironment();
    // The second name must come back as nullopt, not as an empty string.
    EXPECT_EQ(env("SQUADRUN_LOCATION_TEST"), "value");
    EXPECT_EQ(env("SQUADRUN_LOCATION_TEST_UNSET"), std::nullopt);
    ::unsetenv("SQUADRUN_LOCATION_TEST");
}

}  // namespace
}  // namespace eng
