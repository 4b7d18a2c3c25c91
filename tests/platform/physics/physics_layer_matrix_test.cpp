/*
 * Checks a table of layer names and of the layer pairs that must not interact. Configure fills it
 * by name, Find and Name then translate between names and numbers, and Interacts and
 * InteractionMask answer for the pairs. A Configure that reports an error must leave the earlier
 * settings whole.
 */
#include "platform/physics/layer_matrix.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// A name's position in the list is its layer number: "Squad" is the twelfth entry and so layer 11.
const std::vector<std::string> kProjectLayers = {
    "Default", "TransparentFX", "Ignore Raycast", "",           "Water", "UI",      "",
    "",        "Ground",        "Unit",           "Unwalkable", "Squad", "Enemies", "Destructible"};

TEST(LayerMatrix, TakesNamesAndPairsFromTheProjectSettings) {
    LayerMatrix m;
    ASSERT_EQ(m.Configure(kProjectLayers, {{"Squad", "Squad"}, {"Water", "Enemies"}}), "");
    EXPECT_EQ(m.Find("Squad"), 11);
    EXPECT_EQ(m.Find("Ignore Raycast"), kIgnoreRaycastLayer);
    EXPECT_EQ(m.Find(""), -1) << "unnamed layers are not found by the empty name";
    EXPECT_EQ(m.Find("Missing"), -1);
    EXPECT_EQ(m.Name(12), "Enemies");
    EXPECT_FALSE(m.Interacts(11, 11));
    EXPECT_FALSE(m.Interacts(4, 12));
    EXPECT_FALSE(m.Interacts(12, 4)) << "the matrix is symmetric";
    EXPECT_TRUE(m.Interacts(11, 12));
    EXPECT_TRUE(m.Interacts(31, 31)) << "layers not named still interact";
    // One bit per layer, set where the two interact: only bit 11 is clear, 0xfffff7ff.
    EXPECT_EQ(m.InteractionMask(11), ~(1u << 11));
    m.SetInteracts(11, 11, true);
    EXPECT_TRUE(m.Interacts(11, 11));
}

TEST(LayerMatrix, RejectsBadSettingsAndKeepsWhatItHad) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string error;
    };
    const Case cases[] = {
        {kProjectLayers, {{"Squad", "Sqaud"}}, "noInteraction: unknown layer \"Sqaud\""},
        {kProjectLayers, {{"", "Squad"}}, "noInteraction: unknown layer \"\""},
        {{"Default", "Water", "Water"}, {}, "layers: the name \"Water\" is used twice"},
        {std::vector<std::string>(33, ""), {}, "layers: 33 names given, at most 32 allowed"},
    };
    for (const Case& c : cases) {
        LayerMatrix m;
        ASSERT_EQ(m.Configure(kProjectLayers, {{"Squad", "Squad"}}), "");
        // The last two name lists have no "Squad", and the first two cases fail on a pair, so
        // settings applied halfway would show in the checks below.
        EXPECT_EQ(m.Configure(c.names, c.pairs), c.error);
        EXPECT_EQ(m.Find("Squad"), 11);
        EXPECT_FALSE(m.Interacts(11, 11));
    }
}

}  // namespace
}  // namespace eng
