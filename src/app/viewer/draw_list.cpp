/*
 * Packs world frames and colours into the flat per-instance records that the frame's lists hold.
 * Capsules are built out of shapes, so they share AddShape's choice between the opaque and the
 * see-through list.
 */
#include "app/viewer/draw_list.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace app {

void DrawList::AddShape(ShapeKind kind, const eng::Mat4& model, eng::Color color) {
    if (color.a <= 0.004f) return;
    ShapeInstance inst;
    // glm indexes by column first, hence model[col][row]. The fourth row is dropped, so the matrix
    // has to be affine.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) inst.rows[row * 4 + col] = model[col][row];
    auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    inst.color[0] = byte(color.r);
    inst.color[1] = byte(color.g);
    inst.color[2] = byte(color.b);
    bool seeThrough = color.a < 0.999f;
    // An alpha of 0.9985 would round to 255, so it is capped at 254 to keep the byte in step with
    // the see-through list.
    inst.color[3] = seeThrough ? std::min<uint8_t>(byte(color.a), 254) : 255;
    (seeThrough ? transparent : opaque)[kind].push_back(inst);
}

void DrawList::AddCapsule(const eng::Mat4& frame, float diameter, float height, eng::Color color) {
    // A height below the diameter gives a body of 0, which leaves a plain sphere.
    height = std::max(height, diameter);
    float body = height - diameter;
    if (body > 1e-4f) AddShape(kCylinder, glm::scale(frame, eng::Vec3(diameter, body, diameter)), color);
    for (float end : {-0.5f, 0.5f})
        AddShape(kSphere, glm::scale(glm::translate(frame, eng::Vec3(0, end * body, 0)), eng::Vec3(diameter)),
                 color);
}

void DrawList::AddLine(eng::Vec3 a, eng::Vec3 b, eng::Color c) {
    lines.push_back({{a.x, a.y, a.z}, {c.r, c.g, c.b, c.a}});
    lines.push_back({{b.x, b.y, b.z}, {c.r, c.g, c.b, c.a}});
}

size_t DrawList::AddJoint(const eng::Mat4& m) {
    size_t index = jointCount();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) joints.push_back(m[col][row]);
    return index;
}

}  // namespace app
