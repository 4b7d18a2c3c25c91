#include "app/viewer/figure_mesh.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace app {
namespace {

using eng::Mat4;
using eng::Vec3;

struct Paint {
    eng::Color color;
    bool tint = false;
};

class Builder {
  public:
    explicit Builder(FigureGeometry& out) : out_(out) {}

    // A box of that size centred in `frame`, which sits in the joint's frame.
    void Box(const Mat4& frame, Vec3 size, Paint paint) {
        const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (Vec3 n : normals) {
            Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            Vec3 w = glm::cross(n, u);
            auto base = uint16_t(out_.vertices.size());
            for (int i = 0; i < 4; ++i) {
                float a = (i == 0 || i == 3) ? -0.5f : 0.5f, b = (i < 2) ? -0.5f : 0.5f;
                Vertex(frame, (n * 0.5f + u * a + w * b) * size, n, paint);
            }
            for (int i : {0, 1, 2, 0, 2, 3}) out_.indices.push_back(uint16_t(base + i));
        }
    }

    // A prism of `sides` sides around local z, of that radius and length, centred in `frame`.
    void Prism(const Mat4& frame, float radius, float length, int sides, Paint paint) {
        constexpr float kTau = 6.28318530718f;
        for (int i = 0; i < sides; ++i) {
            float a0 = float(i) / float(sides) * kTau, a1 = float(i + 1) / float(sides) * kTau;
            Vec3 p0(std::cos(a0) * radius, std::sin(a0) * radius, 0),
                p1(std::cos(a1) * radius, std::sin(a1) * radius, 0);
            Vec3 n = glm::normalize(p0 + p1);
            auto base = uint16_t(out_.vertices.size());
            Vec3 half(0, 0, length * 0.5f);
            Vertex(frame, p0 - half, n, paint);
            Vertex(frame, p1 - half, n, paint);
            Vertex(frame, p1 + half, n, paint);
            Vertex(frame, p0 + half, n, paint);
            for (int k : {0, 1, 2, 0, 2, 3}) out_.indices.push_back(uint16_t(base + k));
        }
        for (float end : {-0.5f, 0.5f}) {
            auto centre = uint16_t(out_.vertices.size());
            Vec3 n(0, 0, end * 2);
            Vertex(frame, Vec3(0, 0, end * length), n, paint);
            for (int i = 0; i <= sides; ++i) {
                float a = float(i) / float(sides) * kTau;
                Vertex(frame, Vec3(std::cos(a) * radius, std::sin(a) * radius, end * length), n, paint);
            }
            for (int i = 0; i < sides; ++i)
                for (int k : {0, i + 1, i + 2}) out_.indices.push_back(uint16_t(centre + k));
        }
    }

    float joint = 0, group = 0;

  private:
    void Vertex(const Mat4& frame, Vec3 p, Vec3 n, Paint paint) {
        Vec3 at = Vec3(frame * eng::Vec4(p, 1));
        Vec3 normal = glm::normalize(glm::mat3(frame) * n);
        out_.vertices.push_back({{at.x, at.y, at.z},
                                 {normal.x, normal.y, normal.z},
                                 {paint.color.r, paint.color.g, paint.color.b, paint.tint ? 1.0f : 0.0f},
                                 joint,
                                 group});
    }

    FigureGeometry& out_;
};

Mat4 At(Vec3 p) {
    return glm::translate(Mat4(1), p);
}

// The five guns in the gun's own frame (barrel along +z, up +y, the grip at the origin), in
// gun-kind order: pistol, rifle, uzi, bazooka, mine gun.
void Guns(Builder& b, const Mat4& hand) {
    const Paint metal{{0.16f, 0.16f, 0.18f, 1}}, wood{{0.42f, 0.27f, 0.14f, 1}};
    const Paint olive{{0.32f, 0.38f, 0.2f, 1}}, rust{{0.55f, 0.24f, 0.14f, 1}},
        brass{{0.8f, 0.65f, 0.25f, 1}};
    // Pistol: a short slide over a grip.
    b.group = 1;
    b.Box(hand * At({0, -0.01f, 0}), {0.035f, 0.1f, 0.05f}, metal);
    b.Box(hand * At({0, 0.06f, 0.05f}), {0.04f, 0.05f, 0.19f}, metal);
    // Rifle: long, with a wooden stock and a magazine.
    b.group = 2;
    b.Box(hand * At({0, 0.05f, 0.12f}), {0.05f, 0.08f, 0.42f}, metal);
    b.Box(hand * At({0, 0.06f, 0.5f}), {0.025f, 0.025f, 0.34f}, metal);
    b.Box(hand * At({0, 0.02f, -0.2f}), {0.045f, 0.1f, 0.24f}, wood);
    b.Box(hand * At({0, -0.05f, 0.16f}), {0.035f, 0.15f, 0.06f}, metal);
    // Uzi: a squat box with the long magazine through its grip.
    b.group = 3;
    b.Box(hand * At({0, 0.06f, 0.05f}), {0.06f, 0.09f, 0.24f}, metal);
    b.Box(hand * At({0, -0.07f, 0.01f}), {0.035f, 0.22f, 0.045f}, metal);
    b.Box(hand * At({0, 0.07f, 0.21f}), {0.022f, 0.022f, 0.09f}, metal);
    // Bazooka: a thick olive tube resting on the shoulder, wider at its mouth.
    b.group = 4;
    b.Prism(hand * At({0, 0.1f, 0.05f}), 0.07f, 1.0f, 8, olive);
    b.Prism(hand * At({0, 0.1f, 0.56f}), 0.095f, 0.12f, 8, olive);
    b.Box(hand * At({0, 0.0f, 0.0f}), {0.04f, 0.1f, 0.05f}, metal);
    b.Box(hand * At({0.09f, 0.14f, 0.1f}), {0.04f, 0.06f, 0.08f}, metal);
    // Mine gun: a body with a fat drum of mines across it.
    b.group = 5;
    b.Box(hand * At({0, 0.06f, 0.06f}), {0.08f, 0.09f, 0.34f}, rust);
    b.Prism(hand * At({0, 0.08f, 0.17f}) * glm::rotate(Mat4(1), 1.5707963f, Vec3(0, 1, 0)), 0.1f, 0.1f, 10,
            brass);
    b.Box(hand * At({0, -0.01f, 0}), {0.04f, 0.1f, 0.05f}, metal);
    b.group = 0;
}

}  // namespace

void BuildFigureGeometry(const eng::FigureClips& clips, const eng::FigureSkeleton& skeleton, bool guns,
                         FigureGeometry& out) {
    out = {};
    Builder b(out);
    int hand = -1;
    for (size_t j = 0; j < skeleton.joints.size(); ++j) {
        const eng::FigureJoint& joint = skeleton.joints[j];
        b.joint = float(j);
        if (joint.name == "handR") hand = int(j);
        for (const eng::FigurePart& part : joint.parts) {
            const eng::FigurePaint& paint = clips.paints()[size_t(part.paint)];
            b.Box(At(part.center), part.size, {paint.color, paint.tint});
        }
    }
    if (!guns || hand < 0) return;
    b.joint = float(hand);
    // The gun's frame in the hand's: the barrel runs along the hand's -y (down the forearm), the
    // gun's top faces the hand's +z; the grip sits in the palm.
    Guns(b, At({0, -0.06f, 0}) * glm::rotate(Mat4(1), 1.5707963f, Vec3(1, 0, 0)));
}

}  // namespace app
