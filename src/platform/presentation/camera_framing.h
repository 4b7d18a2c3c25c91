#pragma once
// Starts a camera as close to a ground area as it can be while the whole area is on screen, for
// the screen's own shape: a wide window sees the area from nearer than a tall one. The camera
// keeps its rotation and moves along its view line through a point of the area; it is placed once,
// when the scene is created, and whatever steers the camera afterwards goes on from there.
//
// Scene fields (on the camera's object):
//   areaMin, areaMax  opposite corners of the area (world units; its corners at both heights count)
//   margin            share of the screen's width and height kept clear at every edge
//   marginBottom      share of the screen's height kept clear at the bottom (for a row of buttons)
//   focus             where the view line crosses the area, from its near side (0, lowest z) to its
//                     far side (1); 0.5 is the middle
//   acrossOnly        only the area's width must fit: the far part may go past the top of the
//                     screen, so a wide screen starts nearer still
#include "platform/core/reflect.h"

namespace eng {

class CameraFraming : public Component {
  public:
    Vec3 areaMin{0}, areaMax{0};
    float margin = 0.02f;
    float marginBottom = 0.02f;
    float focus = 0.5f;
    bool acrossOnly = false;

    static void Describe(TypeBuilder<CameraFraming>& t);

    void OnCreate() override;
    // Places the camera now, for the current screen; false (the camera left where it is) without a
    // camera on the object or a screen.
    bool Frame();
};

}  // namespace eng
