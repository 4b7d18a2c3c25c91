#pragma once
// What one frame of the scene draws, gathered from the world before any GL call: instances of
// the unit shapes (opaque and see-through), posed figures with their joints, and debug lines.
// Each list is drawn in one instanced call, so a crowd costs a few calls in all.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/types.h"

namespace app {

// The unit shapes: a box and a plane of edge 1, a sphere and a cylinder of diameter 1 and height 1.
enum ShapeKind { kBox, kSphere, kCylinder, kPlane, kShapeKinds };

// The figure meshes: people (squad, grunts, hostages, sandbox units) and the bulky titan.
enum FigureMesh { kPersonMesh, kBruteMesh, kFigureMeshes };

// 52 bytes: the vertex shader makes the normals' matrix from the rows (cofactors, which the
// fragment shader's normalize scales right), so it is neither computed nor sent per instance.
struct ShapeInstance {
    float rows[12];    // the model matrix's top three rows (it is affine)
    uint8_t color[4];  // 0..255; an alpha below 255 is see-through
};

struct FigureInstance {
    float color[4];
    float joint = 0;  // the first of its joints in the frame's joint list
    float gun = 0;    // the gun shown in its hand: 0 none, else the gun kind + 1
    float flash = 0;  // 0..1 towards white (a hit)
    float unused = 0;
};

struct LineVertex {
    float pos[3];
    float color[4];
};

struct DrawList {
    std::vector<ShapeInstance> opaque[kShapeKinds], transparent[kShapeKinds];
    std::vector<FigureInstance> figures[kFigureMeshes];
    // Each joint's frame in the world as three rows of an affine 4x4 (12 floats a joint).
    std::vector<float> joints;
    std::vector<LineVertex> lines;

    void Clear() {
        for (auto& l : opaque) l.clear();
        for (auto& l : transparent) l.clear();
        for (auto& l : figures) l.clear();
        joints.clear();
        lines.clear();
    }
    size_t jointCount() const { return joints.size() / 12; }
    // A shape in that world frame and colour (see-through below alpha 1).
    void AddShape(ShapeKind kind, const eng::Mat4& model, eng::Color color);
    // A capsule of that diameter and full height along local y, centred at the origin.
    void AddCapsule(const eng::Mat4& frame, float diameter, float height, eng::Color color);
    void AddLine(eng::Vec3 a, eng::Vec3 b, eng::Color color);
    // A joint's world frame; returns its index in the frame's joint list.
    size_t AddJoint(const eng::Mat4& world);
};

}  // namespace app
