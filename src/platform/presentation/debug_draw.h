#pragma once
// Editor debug drawing: lines, rays, wire spheres and boxes that game code asks for while it
// runs. They have no effect on play; the viewer draws them.
//
// Shapes go into the list of the frame being built. After the after-all-per-frame steps the
// DebugDrawSystem publishes that list as Shapes() and starts an empty one, so Shapes() always
// shows exactly one finished frame. Without the system nothing is published; the list being
// built keeps at most kMaxShapes and drops the rest.
#include <cstddef>
#include <vector>

#include "platform/base/types.h"
#include "platform/core/world_system.h"

namespace eng {

enum class DebugShapeKind { Line, Sphere, Box };

struct DebugShape {
    DebugShapeKind kind;
    Vec3 a{0};  // line start, sphere or box centre
    Vec3 b{0};  // line end, box size
    float radius = 0;
    Quat rotation{1, 0, 0, 0};  // box
    Color color{};
};

class DebugDraw {
  public:
    static constexpr size_t kMaxShapes = 65536;

    static void Line(Vec3 from, Vec3 to, Color color = {});
    // From origin along direction (its length is the ray's length).
    static void Ray(Vec3 origin, Vec3 direction, Color color = {});
    static void Sphere(Vec3 center, float radius, Color color = {});
    static void Box(Vec3 center, Vec3 size, Color color = {}, Quat rotation = Quat(1, 0, 0, 0));

    // The shapes of the last finished frame.
    static const std::vector<DebugShape>& Shapes();
    // The shapes asked for so far in the frame being built.
    static const std::vector<DebugShape>& Pending();
    static size_t dropped();  // shapes refused since the process started, over kMaxShapes
    // Publishes the pending shapes and starts a new list.
    static void EndFrame();
    static void Clear();
};

// Publishes the frame's debug shapes after the after-all-per-frame steps.
class DebugDrawSystem : public WorldSystem {
  public:
    void AfterLateFrame() override { DebugDraw::EndFrame(); }
    void OnSceneUnload() override { DebugDraw::Clear(); }
};

}  // namespace eng
