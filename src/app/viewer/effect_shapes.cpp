/*
 * Playing particle effects and queued debug shapes become plain entries in the caller's DrawList,
 * and nothing is kept between calls. CollectBursts derives each ball from the effect's own clock,
 * its name for the colour and its entity slot for the spread, so a paused clock freezes the burst.
 * CollectDebugShapes breaks spheres and boxes down into line segments.
 */
#include "app/viewer/effect_shapes.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/screen/frame_scan.h"
#include "platform/core/world.h"
#include "platform/presentation/debug_draw.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_canvas.h"

namespace app {
namespace {

using eng::Color;
using eng::Mat4;
using eng::Vec3;

// The first match wins, so "blood smoke" comes out red. Matching is case-sensitive, and unmatched
// names fall back to near white.
Color BurstColor(std::string_view name) {
    auto has = [&](std::string_view word) { return name.find(word) != std::string_view::npos; };
    if (has("blood")) return {0.8f, 0.05f, 0.05f, 1};
    if (has("explo") || has("blast") || has("fire")) return {1.0f, 0.55f, 0.1f, 1};
    if (has("glow") || has("spark")) return {1.0f, 0.9f, 0.3f, 1};
    if (has("smoke") || has("dust")) return {0.55f, 0.55f, 0.55f, 1};
    return {0.95f, 0.95f, 0.95f, 1};
}

// A fixed spread of directions, so a burst looks the same on every run.
Vec3 BurstDirection(int i, uint32_t seed) {
    uint32_t h = (uint32_t(i) + 1) * 2654435761u ^ seed * 40503u;
    float a = float(h & 0xffff) / 65535.0f * 6.2831853f;
    // The height stays within 0.2 to 1, so pieces never fly downward; r then completes a unit
    // vector, as with up 0.6 and r 0.8.
    float up = 0.2f + 0.8f * float((h >> 16) & 0xff) / 255.0f;
    float r = std::sqrt(std::max(0.0f, 1 - up * up));
    return Vec3(std::cos(a) * r, up, std::sin(a) * r);
}

}  // namespace

void CollectBursts(const FrameScan& scan, DrawList& list) {
    for (const eng::ParticleEffect* p : scan.effects()) {
        if (!p->isPlaying() || eng::UiCanvas::Of(p->entity())) continue;
        float life = std::max(p->duration, 0.05f);
        // A looping effect of duration 2 at time 5 is at t = 0.5; one that does not loop stays at
        // 1 past its end. The 0.05 floor on life keeps both divisions off zero.
        float t = p->looping ? std::fmod(p->time(), life) / life : std::clamp(p->time() / life, 0.0f, 1.0f);
        Vec3 origin = p->entity().transform().position();
        Color color = BurstColor(p->displayName());
        float reach = 0.4f + 1.6f * t;
        float size = 0.22f * (1 - t) + 0.04f;
        // The slot index stays the same from frame to frame, so each ball keeps its direction
        // while neighbouring effects get different spreads.
        auto seed = uint32_t(p->entity().slot().index);
        for (int i = 0; i < 12; ++i) {
            Vec3 at = origin + BurstDirection(i, seed) * reach + Vec3(0, 0.5f, 0);
            list.AddShape(kSphere, glm::scale(glm::translate(Mat4(1), at), Vec3(size)), color);
        }
    }
}

void CollectDebugShapes(DrawList& list) {
    constexpr int kCircle = 16;
    for (const eng::DebugShape& s : eng::DebugDraw::Shapes()) {
        Color c = s.color;
        switch (s.kind) {
            case eng::DebugShapeKind::Line:
                list.AddLine(s.a, s.b, c);
                break;
            case eng::DebugShapeKind::Sphere:
                for (int axis = 0; axis < 3; ++axis)
                    for (int i = 0; i < kCircle; ++i) {
                        // Point 16 lands back on point 0's angle, which closes each circle.
                        auto point = [&](int k) {
                            float a = float(k) / kCircle * 6.2831853f;
                            Vec3 p(std::cos(a), std::sin(a), 0);
                            if (axis == 1) p = Vec3(p.x, 0, p.y);
                            if (axis == 2) p = Vec3(0, p.x, p.y);
                            return s.a + p * s.radius;
                        };
                        list.AddLine(point(i), point(i + 1), c);
                    }
                break;
            case eng::DebugShapeKind::Box: {
                Vec3 h = s.b * 0.5f;
                auto corner = [&](int k) {
                    Vec3 local((k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z);
                    return s.a + s.rotation * local;
                };
                // Corner bits 1, 2 and 4 choose the + side of x, y and z. Drawing only from a
                // clear bit to a set one gives each of the 12 edges once.
                for (int k = 0; k < 8; ++k)
                    for (int bit : {1, 2, 4})
                        if (!(k & bit)) list.AddLine(corner(k), corner(k | bit), c);
                break;
            }
        }
    }
}

}  // namespace app
