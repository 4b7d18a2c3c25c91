/*
 * Exercises the save store component through its public getters and setters, each test on a scoped
 * save and a world of its own. Values go in through one store and are checked three ways: read
 * back through the same store, read from the default save under their full keys, or read by a
 * second store in a new world. The level and its factor get the closest look, because the factor
 * is derived from the level, kept in the save and reused until the level changes. The last test
 * edits the database directly with SQLite to produce entries the store's own setters would not
 * write.
 */
#include "flow/save_or_load_manager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <limits>

#include "flow_test_support.h"
#include "platform/base/log.h"
#include "platform/core/world.h"
#include "platform/persist/default_save.h"

namespace {

class SaveOrLoadManagerTest : public ::testing::Test {
  protected:
    SaveOrLoadManager& NewStore() { return world_.Create("Store").Add<SaveOrLoadManager>(); }

    // Declared before the world so that it is constructed first and destroyed last: the stores in
    // the world never outlive the scoped save.
    flow_test::ScopedSave save_;
    eng::World world_;
};

TEST_F(SaveOrLoadManagerTest, FreshInstallReadsTheDefaults) {
    SaveOrLoadManager& store = NewStore();
    EXPECT_EQ(SaveOrLoadManager::instance.Get(), &store);
    EXPECT_EQ(store.CurrentLevel(), -1);
    EXPECT_EQ(store.GetInt("CURRENT_LEVEL"), -1);
    EXPECT_EQ(store.GetFloat("ANY"), -1.0f);
    EXPECT_FALSE(store.GetBool("ANY"));
    EXPECT_FALSE(store.GetString("ANY").has_value());
}

TEST_F(SaveOrLoadManagerTest, ValuesLiveUnderTheProfileKeysOfTheDefaultSave) {
    SaveOrLoadManager& store = NewStore();
    store.SetCurrentLevel(7);
    store.SetString("hello", "NAME");
    store.SetBool(true, "SOUND");
    store.SetFloat(0.5f, "VOLUME");
    // Reads past the store, so a changed key prefix fails here even though the store's own round
    // trip would still work.
    eng::SaveFile& file = eng::DefaultSave();
    EXPECT_EQ(file.Load<int>("profile.txt?tag=CURRENT_LEVEL").value, 7);
    EXPECT_EQ(file.Load<std::string>("profile.txt?tag=NAME").value, "hello");
    EXPECT_TRUE(file.Load<bool>("profile.txt?tag=SOUND").value);
    EXPECT_EQ(file.Load<float>("profile.txt?tag=VOLUME").value, 0.5f);
    EXPECT_EQ(store.GetString("NAME"), "hello");
    EXPECT_TRUE(store.GetBool("SOUND"));

    // A later scene's store reads what this one wrote.
    eng::World next;
    EXPECT_EQ(next.Create("Store").Add<SaveOrLoadManager>().CurrentLevel(), 7);
}

TEST_F(SaveOrLoadManagerTest, ValueOfAnotherTypeReadsAsTheDefault) {
    SaveOrLoadManager& store = NewStore();
    // The level entry now holds a string. It is not parsed or converted, so the int read falls
    // back to -1.
    store.SetString("seven", "CURRENT_LEVEL");
    EXPECT_EQ(store.CurrentLevel(), -1);
    store.SetInt(3, "FLAG");
    EXPECT_EQ(store.GetFloat("FLAG"), -1.0f);
    EXPECT_FALSE(store.GetBool("FLAG"));
    EXPECT_FALSE(store.GetString("FLAG").has_value());
}

TEST_F(SaveOrLoadManagerTest, LevelFactorFollowsTheTable) {
    const struct {
        int level;
        // The factor is 1.1 to the power of level / 10 in integer division: level 29 gives 2 and
        // so 1.21, and -1 gives 0 and so 1.
        float factor;
    } table[] = {{-1, 1},     {1, 1},       {9, 1},        {10, 1.1f},    {19, 1.1f},     {20, 1.21f},
                 {29, 1.21f}, {30, 1.331f}, {40, 1.4641f}, {49, 1.4641f}, {50, 1.61051f}, {59, 1.61051f}};
    SaveOrLoadManager& store = NewStore();
    for (const auto& row : table) {
        store.SetCurrentLevel(row.level);
        const float got = store.LevelFactor();
        EXPECT_NEAR(got, row.factor, row.factor * 1e-6f) << "level " << row.level;
        // Exact on purpose, after the tolerant check above: the float overload of pow must be
        // matched to the last bit, which a double calculation might miss.
        EXPECT_EQ(got, std::pow(1.1f, float(row.level / 10))) << "single precision, level " << row.level;
        EXPECT_EQ(eng::DefaultSave().Load<float>("profile.txt?tag=CURRENT_LEVEL_FACTOR").value, got);
    }
}

TEST_F(SaveOrLoadManagerTest, FactorIsRecomputedOnlyWhenTheLevelChanges) {
    SaveOrLoadManager& store = NewStore();
    store.SetCurrentLevel(10);
    EXPECT_FLOAT_EQ(store.LevelFactor(), 1.1f);
    // Level 10 can't yield 5, so reading 5 back shows that the stored value was used.
    store.SetLevelFactor(5);
    EXPECT_EQ(store.LevelFactor(), 5) << "same level: the stored factor is read back";
    store.SetCurrentLevel(20);
    EXPECT_FLOAT_EQ(store.LevelFactor(), 1.21f);
    store.SetLevelFactor(5);

    // Every new scene's store recomputes once.
    eng::World next;
    EXPECT_FLOAT_EQ(next.Create("Store").Add<SaveOrLoadManager>().LevelFactor(), 1.21f);
}

TEST_F(SaveOrLoadManagerTest, StoredValuesOutOfRangeCountAsMissingAndTheFactorComesFromASaneLevel) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        int level;
        float storedFactor;  // written before the level's factor is read
        int readLevel;
        // Levels below 1 read as -1. Level 2000000000 is accepted, but 1.1 to the power 200000000
        // overflows a float, so the factor expected is 1.
        float factor;
    } rows[] = {{0, -1.0f, -1, 1.0f},     {-7, 5.0f, -1, 1.0f},
                {INT_MIN, nan, -1, 1.0f}, {2000000000, inf, 2000000000, 1.0f},
                {25, nan, 25, 1.21f},     {12, -inf, 12, 1.1f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.level);
        SaveOrLoadManager& store = NewStore();
        eng::LogCapture log;
        store.SetCurrentLevel(row.level);
        store.SetLevelFactor(row.storedFactor);
        EXPECT_EQ(store.CurrentLevel(), row.readLevel);
        EXPECT_EQ(store.CurrentLevel(), row.readLevel);
        const float factor = store.LevelFactor();
        EXPECT_TRUE(std::isfinite(factor) && factor > 0) << factor;
        EXPECT_FLOAT_EQ(factor, row.factor);
        if (row.readLevel == -1) {
            // Fatal, because the next check indexes the first line.
            ASSERT_EQ(log.Lines().size(), 1u) << "one warning however often it is read";
            EXPECT_NE(
                log.Lines()[0].text.find("stored level " + std::to_string(row.level) + " is out of range"),
                std::string::npos)
                << log.Lines()[0].text;
        }
    }
}

TEST_F(SaveOrLoadManagerTest, EveryUnusableStoredLevelIsWarnedAboutOnce) {
    // Written behind the save's back, as a hand edit or a damaged disk would leave them.
    const struct {
        const char* name;
        const char* value;  // as SQL
        int type;           // 0 int, 1 float
        const char* said;
    } rows[] = {
        {"3e9", "3000000000", 0, "is out of range"},
        {"the largest 64-bit number", "9223372036854775807", 0, "is out of range"},
        {"the smallest 64-bit number", "-9223372036854775808", 0, "is out of range"},
        {"text", "'abc'", 0, "is damaged"},
        {"a fraction", "5.5", 0, "is damaged"},
        {"a blob", "x'00ff'", 0, "is damaged"},
        {"a float entry", "'5.5'", 1, "holds a float, not an int"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SaveOrLoadManager& store = NewStore();
        // Gives the UPDATE below a row to change and replaces the damage of the previous case. An
        // UPDATE that matches no row still returns SQLITE_OK, so its result would not reveal a
        // missing entry.
        store.SetCurrentLevel(1);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(eng::DefaultSavePath().c_str(), &db), SQLITE_OK);
        // The value is pasted in as an SQL literal, so the quotes in the table matter: 'abc' is
        // text, x'00ff' a blob and 5.5 a real number.
        const std::string update = "UPDATE entries SET type = " + std::to_string(row.type) +
                                   ", value = " + row.value + " WHERE key = 'profile.txt?tag=CURRENT_LEVEL'";
        ASSERT_EQ(sqlite3_exec(db, update.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        // Capture starts after the setup, so only the two reads below can add lines.
        eng::LogCapture log;
        EXPECT_EQ(store.CurrentLevel(), -1);
        EXPECT_EQ(store.CurrentLevel(), -1);
        ASSERT_EQ(log.Lines().size(), 1u) << "one warning however often it is read";
        EXPECT_NE(log.Lines()[0].text.find("the stored level"), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find(row.said), std::string::npos) << log.Lines()[0].text;
        EXPECT_NE(log.Lines()[0].text.find("it counts as not stored"), std::string::npos)
            << log.Lines()[0].text;
    }
}

}  // namespace
