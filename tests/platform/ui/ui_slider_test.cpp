/*
 * Checks that a slider keeps its value within its range, whether that value comes from setters or
 * from scene fields, and that the drawn fill matches it. The setter cases are table rows, each run
 * on a new slider in its own scene so that no range carries over. Field-loaded sliders are clamped
 * when StartSceneObjects runs, not while fields are still arriving.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

#include "platform/ui/ui_tree.h"
#include "ui_test_scene.h"

namespace eng {
namespace {

// `act` changes a new slider with range 0..1 and value 0; the two floats are the value and the
// fraction of the range expected afterwards.
struct SliderCase {
    const char* name;
    std::function<void(Slider&)> act;
    float value, normalized;
};

TEST(UiSlider, ValueStaysWithinTheRange) {
    const std::vector<SliderCase> cases = {
        {"default range 0..1 clamps above", [](Slider& s) { s.SetValue(2); }, 1, 1},
        {"and below", [](Slider& s) { s.SetValue(-1); }, 0, 0},
        {"inside", [](Slider& s) { s.SetValue(0.25f); }, 0.25f, 0.25f},
        {"exactly the maximum",
         [](Slider& s) {
             s.SetMaxValue(5);
             s.SetValue(5);
         },
         5, 1},
        {"lowering the maximum re-clamps",
         [](Slider& s) {
             s.SetMaxValue(5);
             s.SetValue(4);
             s.SetMaxValue(2);
         },
         2, 1},
        {"raising the maximum keeps the value",
         [](Slider& s) {
             s.SetValue(1);
             s.SetMaxValue(4);
         },
         1, 0.25f},
        {"raising the minimum re-clamps",
         [](Slider& s) {
             s.SetMaxValue(10);
             s.SetValue(1);
             s.SetMinValue(3);
         },
         3, 0},
        {"maximum below minimum sits at the minimum",
         [](Slider& s) {
             // The maximum is still 1 when the minimum becomes 2. The value moves to 2 and the
             // fraction is 0, not a division by the negative span.
             s.SetValue(0.5f);
             s.SetMinValue(2);
         },
         2, 0},
        {"negative range",
         [](Slider& s) {
             // Between these calls the range is -4..1, so it is never inverted. At the end, (-3 +
             // 4) / 2 gives 0.5.
             s.SetMinValue(-4);
             s.SetMaxValue(-2);
             s.SetValue(-3);
         },
         -3, 0.5f},
        {"adding hundredths up to a whole unit",
         [](Slider& s) {
             // One hundredth has no exact float form, so the sum drifts slightly from 1; the 1e-5
             // tolerance below allows for that.
             s.SetMaxValue(5);
             for (int i = 0; i < 100; ++i) s.SetValue(s.value() + 1 / 100.0f);
         },
         1, 0.2f},
    };
    for (const SliderCase& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::UiScene scene;
        Slider& s = scene.Place("Bar", {0, 0}, {500, 40}).Add<Slider>();
        c.act(s);
        EXPECT_NEAR(s.value(), c.value, 1e-5f);
        EXPECT_NEAR(s.normalizedValue(), c.normalized, 1e-5f);
        // Reads the value through the described field, as outside observers would, and compares it
        // in the same JSON form.
        EXPECT_EQ(TypeOf<Slider>().FindField("value")->write(static_cast<Component*>(&s)),
                  FieldTraits<float>::Write(s.value()))
            << "the watched field holds the clamped value too";
    }
}

TEST(UiSlider, SceneFieldsInAnyOrderClampOnCreation) {
    uitest::UiScene scene;
    NullReadContext ctx;
    // The value before the maximum that allows it: not cut to the default maximum of 1.
    for (auto [value, want] : {std::pair{3.0f, 3.0f}, {9.0f, 5.0f}, {-1.0f, 0.0f}}) {
        SCOPED_TRACE(value);
        Entity& e = scene.world.BuildEntity("Bar", scene.canvas);
        Slider& s = e.Add<Slider>();
        // SetField returns an empty status on success.
        ASSERT_FALSE(SetField(s, "value", value, ctx));
        ASSERT_FALSE(SetField(s, "maxValue", 5, ctx));
        scene.world.StartSceneObjects({&e});
        EXPECT_EQ(s.value(), want);
        EXPECT_EQ(TypeOf<Slider>().FindField("value")->write(static_cast<Component*>(&s)), Json(want))
            << "the watched field holds the clamped value";
    }
}

// The 400 x 40 bar is centred on a 1080 x 1920 screen: x = 540 - 200 = 340 and y = 960 - 20 = 940.
// Value 1 of 4 fills a quarter, 100 wide. The track comes first in the list, the fill after it.
TEST(UiSlider, DrawsTheFilledPartFromTheLeft) {
    uitest::UiScene scene;
    Slider& s = scene.Place("Bar", {0, 0}, {400, 40}).Add<Slider>();
    s.SetMaxValue(4);
    s.SetValue(1);
    std::vector<UiDrawItem> items;
    CollectUiDrawList(scene.world, items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, UiDrawItem::Kind::SliderTrack);
    EXPECT_EQ(items[1].kind, UiDrawItem::Kind::SliderFill);
    EXPECT_EQ(items[0].rect, (Rect{340, 940, 400, 40}));
    EXPECT_EQ(items[1].rect, (Rect{340, 940, 100, 40}));
}

}  // namespace
}  // namespace eng
