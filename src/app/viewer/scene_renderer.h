#pragma once
// Draws the 3D scene through the main camera: mesh renderers, character skins as figures posed by
// their animators, colliders of objects that have nothing else to show, particle effects as
// bursts and the debug shapes. Instanced: one draw per shape kind, so a crowd costs little.
#include <cstdint>
#include <string>
#include <vector>

#include "app/viewer/gl.h"
#include "platform/base/types.h"
#include "platform/core/field_traits.h"

namespace eng {
class World;
class Entity;
}  // namespace eng

namespace app {

struct SceneDrawOptions {
    bool triggerVolumes = false;  // trigger colliders as see-through boxes
    bool debugShapes = false;     // the game's debug lines, spheres and boxes
    eng::Vec3 shakeOffset{0};     // the view moved along the camera's axes (units)
    eng::Vec3 shakeDegrees{0};    // and turned (pitch, yaw, roll)
};

// What one frame drew, for the overlay and the frame-rate report.
struct SceneDrawStats {
    size_t instances = 0;
    size_t drawCalls = 0;
};

class SceneRenderer {
  public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current GL 3.3 context; false with a message.
    bool Init(std::string& error);
    // Clears to the camera's background and draws the scene into the current viewport.
    void Draw(const eng::World& world, eng::Vec2 screen, const SceneDrawOptions& options);
    const SceneDrawStats& stats() const { return stats_; }

    enum Kind { kBox, kSphere, kCylinder, kPlane, kKinds };

  private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
    };
    struct LineVertex {
        float pos[3];
        float color[4];
    };

    void Collect(const eng::World& world, const SceneDrawOptions& options);
    void CollectEntity(const eng::Entity& e, bool drawnAbove, bool& drawnHere);
    void CollectBursts(const eng::World& world);
    void CollectDebug();
    void Add(Kind kind, const eng::Mat4& model, eng::Color color);
    // A capsule of that diameter and full height along local y, centred at the origin.
    void AddCapsule(const eng::Mat4& frame, float diameter, float height, eng::Color color);
    void Line(eng::Vec3 a, eng::Vec3 b, eng::Color c);
    // A dark ellipse lying on the ground at that point.
    void AddShadow(eng::Vec3 ground, float acrossX, float acrossZ);
    // The shadow of a moving object's shape, on the ground below it.
    void ShadowUnder(const eng::Entity& e, const eng::Mat4& model, eng::Vec3 size);
    void DrawBatches(bool transparent);
    void BuildMesh(Kind kind);

    Mesh meshes_[kKinds];
    GLuint program_ = 0, lineProgram_ = 0;
    GLint viewProjLoc_ = -1, lightLoc_ = -1, cameraLoc_ = -1, fogLoc_ = -1, lineViewProjLoc_ = -1;
    GLuint instanceVbo_ = 0, lineVao_ = 0, lineVbo_ = 0;
    std::vector<Instance> opaque_[kKinds], transparent_[kKinds];
    std::vector<LineVertex> lines_;
    std::vector<eng::Mat4> shadows_;
    eng::World* world_ = nullptr;
    const eng::Entity* preview_ = nullptr;  // the building being placed
    bool previewBlocked_ = false, inPreview_ = false;
    int groundLayer_ = -1;
    eng::LayerMask groundMask_;
    SceneDrawStats stats_;
    bool showVolumes_ = false;
};

}  // namespace app
