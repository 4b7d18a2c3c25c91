/*
 * Checks random picks from vectors and arrays against a generator with a fixed seed. The fixture
 * installs its own generator as the engine's and puts the former one back afterwards, so results
 * repeat from run to run.
 */
#include "flow/random_array_index_extension.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

class RandomPickTest : public ::testing::Test {
  protected:
    void SetUp() override { before_ = eng::SetRng(&rng_); }
    // Without this the engine would keep a pointer to a generator that dies with the fixture.
    void TearDown() override { eng::SetRng(before_); }

    eng::Random rng_{11};
    eng::Random* before_ = nullptr;
};

TEST_F(RandomPickTest, ListOfThreeYieldsEachElementAndNothingElse) {
    const std::vector<std::string> tags{"Normal", "Runner", "Titan"};
    std::map<std::string, int> seen;
    // About 100 hits per element are expected, so the bound of 50 leaves wide room.
    for (int i = 0; i < 300; ++i) ++seen[RandomIndex(tags)];
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [tag, count] : seen) EXPECT_GT(count, 50) << tag << ": roughly uniform";
}

TEST_F(RandomPickTest, ArraysPickTheirElementsToo) {
    const int plain[] = {4, 5};
    const std::array<int, 2> std_array{6, 7};
    std::set<int> seen;
    for (int i = 0; i < 100; ++i) {
        seen.insert(RandomArrayIndexExtension::RandomIndex(plain));
        seen.insert(RandomIndex(std_array));
    }
    EXPECT_EQ(seen, (std::set<int>{4, 5, 6, 7}));
}

TEST_F(RandomPickTest, PickIsTheEngineDrawOverTheCount) {
    const std::vector<int> items{10, 11, 12, 13, 14};
    eng::Random mirror(11);
    // The upper bound is exclusive: Range(0, 5) gives 0 to 4. The two generators stay in step as
    // long as each pick makes exactly one draw.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomIndex(items), items[size_t(mirror.Range(0, 5))]);
}

TEST_F(RandomPickTest, EmptyListGivesADefaultWithoutDrawing) {
    const std::vector<std::string> none;
    EXPECT_EQ(RandomIndex(none), "");
    eng::Random fresh(11);
    EXPECT_EQ(rng_.NextBits(), fresh.NextBits()) << "the random sequence is untouched";
}

}  // namespace
