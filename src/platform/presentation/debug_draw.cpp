/*
 * Collects shapes from anywhere in the process into one shared pair of lists. The static draw
 * calls fill the pending list through Add, which enforces the limit. EndFrame turns that list into
 * the published one, and readers get references to the lists themselves, not copies.
 */
#include "platform/presentation/debug_draw.h"

namespace eng {

namespace {

struct DrawState {
    std::vector<DebugShape> pending;
    std::vector<DebugShape> published;
    size_t dropped = 0;
};

DrawState& State() {
    static DrawState state;
    return state;
}

void Add(DebugShape shape) {
    DrawState& s = State();
    // The drop count is reset by neither EndFrame nor Clear, so it grows over the whole run.
    if (s.pending.size() >= DebugDraw::kMaxShapes) {
        ++s.dropped;
        return;
    }
    s.pending.push_back(shape);
}

}  // namespace

void DebugDraw::Line(Vec3 from, Vec3 to, Color color) {
    DebugShape s{DebugShapeKind::Line};
    s.a = from;
    s.b = to;
    s.color = color;
    Add(s);
}

void DebugDraw::Ray(Vec3 origin, Vec3 direction, Color color) {
    Line(origin, origin + direction, color);
}

void DebugDraw::Sphere(Vec3 center, float radius, Color color) {
    DebugShape s{DebugShapeKind::Sphere};
    s.a = center;
    s.radius = radius;
    s.color = color;
    Add(s);
}

void DebugDraw::Box(Vec3 center, Vec3 size, Color color, Quat rotation) {
    DebugShape s{DebugShapeKind::Box};
    s.a = center;
    s.b = size;
    s.rotation = rotation;
    s.color = color;
    Add(s);
}

const std::vector<DebugShape>& DebugDraw::Shapes() {
    return State().published;
}
const std::vector<DebugShape>& DebugDraw::Pending() {
    return State().pending;
}
size_t DebugDraw::dropped() {
    return State().dropped;
}

void DebugDraw::EndFrame() {
    DrawState& s = State();
    // Swapping hands the old published buffer back for reuse, which is why it must be cleared
    // next.
    s.published.swap(s.pending);
    s.pending.clear();
}

void DebugDraw::Clear() {
    DrawState& s = State();
    s.pending.clear();
    s.published.clear();
}

}  // namespace eng
