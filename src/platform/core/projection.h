#pragma once
// Perspective camera maths. The camera sits at its pose and looks along the +z of its rotation,
// +x to the right and +y up. Screen points are pixels with y counting from the bottom.
#include "platform/base/types.h"

namespace eng {

struct CameraPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

struct Lens {
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float dutch = 0;  // roll of the picture about the forward axis, degrees, on top of the pose
    // A picture narrower than this width-to-height ratio keeps the horizontal field that one of
    // this ratio has (the vertical field grows instead); 0: the vertical field always holds.
    float minAspect = 0;
};

// The pose's rotation with the lens's dutch roll applied.
Quat ViewRotation(const CameraPose& pose, const Lens& lens);

// x, y in pixels; z is the distance along the camera's forward (negative behind the camera).
Vec3 WorldToScreen(const CameraPose& pose, const Lens& lens, Vec2 screen, Vec3 worldPoint);
// The world point under pixel (x, y) at distance z along the camera's forward.
Vec3 ScreenToWorld(const CameraPose& pose, const Lens& lens, Vec2 screen, Vec3 screenPointWithDepth);
// From the camera's position through the pixel; the direction has unit length.
Ray ScreenPointToRay(const CameraPose& pose, const Lens& lens, Vec2 screen, Vec2 pixel);

// For a renderer: view space looks down -z (OpenGL); clip depth -1..1.
Mat4 ViewMatrix(const CameraPose& pose, const Lens& lens);
Mat4 ProjectionMatrix(const Lens& lens, Vec2 screen);

}  // namespace eng
