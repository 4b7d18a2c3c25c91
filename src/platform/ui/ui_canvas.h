#pragma once
// The root of a screen UI. Widgets below it are laid out in the canvas's reference
// resolution, which is scaled uniformly to the screen and centred on it.
//
// Scene fields:
//   referenceResolution  [w, h] reference pixels the layout is written for (default 1080 x 1920)
//   matchHeight          0 = reference width fills the screen width, 1 = reference height fills
//                        the screen height, in between a linear blend of the two scale factors
//   fillScreen           the canvas's area is the whole screen, whatever its shape (pieces keep to
//                        its edges through their anchors), instead of the reference area centred
//   minHeight            with fillScreen: at least this many reference pixels fit the screen's
//                        height (a wide screen scales the layout down to keep it whole); 0: none
// The canvas object's own transform scale is not used.
#include "platform/core/reflect.h"
#include "platform/ui/ui_geometry.h"

namespace eng {

class UiCanvas : public Component {
  public:
    Vec2 referenceResolution{1080, 1920};
    float matchHeight = 0;
    bool fillScreen = false;
    float minHeight = 0;

    static void Describe(TypeBuilder<UiCanvas>& t);

    // Screen pixels per reference pixel for a screen of that size.
    float ScaleFactor(Vec2 screen) const;
    float ScaleFactor() const;
    // The reference area on the current screen.
    UiPlacement Placement() const;

    // The canvas that objects under `e` draw on: the nearest enabled one on e or upward.
    static UiCanvas* Of(const Entity& e);

    // A live canvas is known to the UI system, so UI walks skip the rest of the scene.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
