/*
 * Builds each unit shape as a triangle list with a normal per vertex. Sizes are full extents of 1,
 * so scaling by a size gives that size. The sphere, the cylinder's side and the plane number their
 * vertices from 0, so both vectors must come in empty.
 */
#include "app/viewer/shape_geometry.h"

#include <cmath>

#include <glm/glm.hpp>

#include "platform/base/types.h"

namespace app {
namespace {

using eng::Vec3;

void Push(std::vector<ShapeVertex>& v, Vec3 p, Vec3 n) {
    v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
}

}  // namespace

void ShapeGeometry(ShapeKind kind, std::vector<ShapeVertex>& v, std::vector<uint16_t>& idx) {
    constexpr int kSlices = 18, kStacks = 10;
    constexpr float kTau = 6.28318530718f;
    switch (kind) {
        // Four vertices per face, 24 in all, because a corner needs a different normal on each of
        // its three faces.
        case kBox: {
            const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (Vec3 n : normals) {
                // Picks an axis at right angles to the normal, so the cross product gives the
                // face's second unit axis.
                Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
                Vec3 w = glm::cross(n, u);
                auto base = uint16_t(v.size());
                for (int i = 0; i < 4; ++i) {
                    // Goes round the face: (-,-), (+,-), (+,+), (-,+). The two triangles below
                    // share the diagonal from corner 0 to corner 2.
                    float a = (i == 0 || i == 3) ? -0.5f : 0.5f, b = (i < 2) ? -0.5f : 0.5f;
                    Push(v, n * 0.5f + u * a + w * b, n);
                }
                for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(uint16_t(base + i));
            }
            break;
        }
        case kSphere:
            for (int s = 0; s <= kStacks; ++s) {
                // Runs from 0 at the top pole to half a turn at the bottom one.
                float phi = float(s) / kStacks * kTau * 0.5f;
                // The last vertex of a ring repeats the first one's place, so the index code needs
                // no wrap-around. 11 rings of 19 make 209 vertices, well within 16-bit indices.
                for (int i = 0; i <= kSlices; ++i) {
                    float theta = float(i) / kSlices * kTau;
                    Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
                    Push(v, n * 0.5f, n);
                }
            }
            for (int s = 0; s < kStacks; ++s)
                for (int i = 0; i < kSlices; ++i) {
                    // a is on one ring and b straight below it on the next. The first quad is 0,
                    // 19, 1 and 1, 19, 20.
                    auto a = uint16_t(s * (kSlices + 1) + i), b = uint16_t(a + kSlices + 1);
                    for (uint16_t k : {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)})
                        idx.push_back(k);
                }
            break;
        case kCylinder: {
            for (int i = 0; i <= kSlices; ++i) {
                float theta = float(i) / kSlices * kTau;
                Vec3 n(std::cos(theta), 0, std::sin(theta));
                Push(v, n * 0.5f + Vec3(0, -0.5f, 0), n);
                Push(v, n * 0.5f + Vec3(0, 0.5f, 0), n);
            }
            // Vertices alternate bottom and top, so slice i starts at 2 * i; slice 0 uses 0, 1, 2
            // and 2, 1, 3.
            for (int i = 0; i < kSlices; ++i) {
                auto a = uint16_t(i * 2);
                for (int k : {0, 1, 2, 2, 1, 3}) idx.push_back(uint16_t(a + k));
            }
            // The caps get rim vertices of their own, since their normals point straight down or
            // up. Both use the same index order and so wind opposite ways seen from outside, which
            // relies on face culling being off, as SceneRenderer::Draw has it.
            for (float y : {-0.5f, 0.5f}) {
                auto centre = uint16_t(v.size());
                Push(v, Vec3(0, y, 0), Vec3(0, y * 2, 0));
                for (int i = 0; i <= kSlices; ++i) {
                    float theta = float(i) / kSlices * kTau;
                    Push(v, Vec3(std::cos(theta) * 0.5f, y, std::sin(theta) * 0.5f), Vec3(0, y * 2, 0));
                }
                // A fan around the centre; the last slice ends on vertex 19, the repeated start of
                // the rim.
                for (int i = 0; i < kSlices; ++i)
                    for (int k : {0, i + 1, i + 2}) idx.push_back(uint16_t(centre + k));
            }
            break;
        }
        case kPlane:
            for (int i = 0; i < 4; ++i)
                Push(v, Vec3((i == 1 || i == 2) ? 0.5f : -0.5f, 0, i < 2 ? -0.5f : 0.5f), {0, 1, 0});
            for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(uint16_t(i));
            break;
        case kShapeKinds:
            break;
    }
}

}  // namespace app
