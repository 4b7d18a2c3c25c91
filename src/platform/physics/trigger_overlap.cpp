#include "platform/physics/trigger_overlap.h"

#include <algorithm>
#include <cmath>

namespace eng::physics {

namespace {

// A primitive in world space: a box (centre frame and half extents), or a segment swept
// by a radius (a sphere is a segment of no length).
struct Prim {
    bool box = false;
    btTransform frame;
    btVector3 half{0, 0, 0};  // box: the full box
    btScalar margin = 0;      // box: the rounding Bullet gives it against round shapes
    btVector3 p{0, 0, 0}, q{0, 0, 0};
    btScalar radius = 0;
};

Prim Place(const btCollisionShape* s, const btTransform& t) {
    Prim r;
    switch (s->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const auto* b = static_cast<const btBoxShape*>(s);
            r.box = true;
            r.frame = t;
            r.half = b->getHalfExtentsWithMargin();
            r.margin = b->getMargin();
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            r.p = r.q = t.getOrigin();
            r.radius = static_cast<const btSphereShape*>(s)->getRadius();
            break;
        default: {  // capsule along one of its axes
            const auto* c = static_cast<const btCapsuleShape*>(s);
            const btVector3 axis = t.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
            r.p = t.getOrigin() - axis;
            r.q = t.getOrigin() + axis;
            r.radius = c->getRadius();
            break;
        }
    }
    return r;
}

// Squared distance between segments p1-q1 and p2-q2 (either may be a point).
btScalar SegmentSegment2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    constexpr btScalar kEps = 1e-12f;
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= kEps && e <= kEps) return r.length2();
    if (a <= kEps) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kEps) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            s = denom > kEps * a * e ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length2();
}

// Squared distance from segment p-q (in the box's frame) to the box of half extents h.
// Along the segment the distance is a piecewise quadratic, convex, whose pieces change where
// the segment crosses a face plane: each piece is minimised exactly.
btScalar SegmentBox2(const btVector3& p, const btVector3& q, const btVector3& h) {
    const btVector3 d = q - p;
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) continue;
        for (btScalar plane : {-h[i], h[i]}) {
            const btScalar t = (plane - p[i]) / d[i];
            if (!(t > 0 && t < 1)) continue;
            int k = n++;  // insertion: at most eight cuts
            for (; k > 0 && cuts[k - 1] > t; --k) cuts[k] = cuts[k - 1];
            cuts[k] = t;
        }
    }
    btScalar best = SIMD_INFINITY;
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar t0 = cuts[k], t1 = cuts[k + 1];
        const btScalar mid = (t0 + t1) / 2;
        // On this piece each axis is either inside its slab or beyond one fixed face.
        btScalar qa = 0, qb = 0, qc = 0;
        for (int i = 0; i < 3; ++i) {
            const btScalar x = p[i] + d[i] * mid;
            btScalar face;
            if (x > h[i]) {
                face = h[i];
            } else if (x < -h[i]) {
                face = -h[i];
            } else {
                continue;
            }
            const btScalar a0 = p[i] - face;
            qa += d[i] * d[i];
            qb += 2 * a0 * d[i];
            qc += a0 * a0;
        }
        const btScalar t = qa > 0 ? btClamped(-qb / (2 * qa), t0, t1) : t0;  // else constant
        best = std::min(best, (qa * t + qb) * t + qc);
        if (best <= 0) return 0;
    }
    return std::max(best, btScalar(0));
}

// Two boxes by their separating axes: the 3 face normals of each and the 9 edge crossings.
bool BoxesOverlap(const Prim& a, const Prim& b) {
    const btMatrix3x3& ra = a.frame.getBasis();
    const btMatrix3x3& rb = b.frame.getBasis();
    const btVector3 t = ra.transpose() * (b.frame.getOrigin() - a.frame.getOrigin());
    btScalar r[3][3], absR[3][3];
    constexpr btScalar kParallel = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r[i][j] = ra.getColumn(i).dot(rb.getColumn(j));
            absR[i][j] = std::fabs(r[i][j]) + kParallel;
        }
    }
    const btVector3& ea = a.half;
    const btVector3& eb = b.half;
    for (int i = 0; i < 3; ++i) {
        const btScalar rb2 = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
        if (std::fabs(t[i]) > ea[i] + rb2) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra2 = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra2 + eb[j]) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra2 = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
            const btScalar rb2 = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra2 + rb2) return false;
        }
    }
    return true;
}

bool RoundOverlapsBox(const Prim& round, const Prim& box) {
    const btVector3 inner = box.half - btVector3(box.margin, box.margin, box.margin);
    const btScalar reach = round.radius + box.margin;
    const btScalar d2 = SegmentBox2(box.frame.invXform(round.p), box.frame.invXform(round.q), inner);
    return d2 <= reach * reach;
}

}  // namespace

bool SimpleShape(const btCollisionShape* shape) {
    const int type = shape->getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

bool ShapesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b,
                   const btTransform& tb) {
    // Two spheres (most of a crowd's pairs) without placing either: the same sums as below.
    if (a->getShapeType() == SPHERE_SHAPE_PROXYTYPE && b->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        const btScalar reach = static_cast<const btSphereShape*>(a)->getRadius() +
                               static_cast<const btSphereShape*>(b)->getRadius();
        return (ta.getOrigin() - tb.getOrigin()).length2() <= reach * reach;
    }
    const Prim pa = Place(a, ta);
    const Prim pb = Place(b, tb);
    if (pa.box && pb.box) return BoxesOverlap(pa, pb);
    if (pa.box) return RoundOverlapsBox(pb, pa);
    if (pb.box) return RoundOverlapsBox(pa, pb);
    const btScalar reach = pa.radius + pb.radius;
    return SegmentSegment2(pa.p, pa.q, pb.p, pb.q) <= reach * reach;
}

}  // namespace eng::physics
