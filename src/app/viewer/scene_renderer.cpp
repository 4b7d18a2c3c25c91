#include "app/viewer/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "enemies/skinned_mesh_renderer.h"
#include "enemies/titan_enemy.h"
#include "platform/base/mathx.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/presentation/animator.h"
#include "platform/presentation/debug_draw.h"
#include "platform/presentation/mesh_renderer.h"
#include "platform/presentation/particle_effect.h"
#include "platform/ui/ui_canvas.h"
#include "sandbox/building_placement.h"

namespace app {
namespace {

using eng::Color;
using eng::Mat4;
using eng::Vec3;

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec3 iN0;
layout(location = 7) in vec3 iN1;
layout(location = 8) in vec3 iN2;
layout(location = 9) in vec4 iColor;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
    vec4 world = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iN0, iN1, iN2) * aNormal;
    vColor = iColor;
    gl_Position = uViewProj * world;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLight;
uniform vec3 uCamera;
uniform vec4 uFog;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uCamera - vWorld;
    if (dot(n, toEye) < 0.0) n = -n;  // planes and open shapes light from either side
    float diffuse = max(dot(n, uLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 c = vColor.rgb * (0.22 + 0.18 * sky + 0.7 * diffuse);
    float fog = 1.0 - exp(-uFog.w * length(toEye));
    fragColor = vec4(mix(c, uFog.rgb, clamp(fog, 0.0, 0.85)), vColor.a);
}
)";

const char* kLineVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kLineFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    // The sources' own first line gives way to this build's GLSL version (desktop or WebGL 2).
    const char* body = std::strchr(source, '\n');
    const char* parts[] = {SQUADRUN_GLSL_VERSION, body ? body + 1 : source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("a shader does not compile: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("a shader program does not link: ") + log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

struct Vertex {
    float pos[3];
    float normal[3];
};

void Push(std::vector<Vertex>& v, Vec3 p, Vec3 n) {
    v.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
}

// Unit shapes: a box and a plane of edge 1, a sphere and a cylinder of diameter 1 and height 1,
// all centred on the origin.
void ShapeGeometry(SceneRenderer::Kind kind, std::vector<Vertex>& v, std::vector<uint16_t>& idx) {
    constexpr int kSlices = 18, kStacks = 10;
    constexpr float kTau = 6.28318530718f;
    switch (kind) {
        case SceneRenderer::kBox: {
            const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (Vec3 n : normals) {
                Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
                Vec3 w = glm::cross(n, u);
                auto base = uint16_t(v.size());
                for (int i = 0; i < 4; ++i) {
                    float a = (i == 0 || i == 3) ? -0.5f : 0.5f, b = (i < 2) ? -0.5f : 0.5f;
                    Push(v, n * 0.5f + u * a + w * b, n);
                }
                for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(uint16_t(base + i));
            }
            break;
        }
        case SceneRenderer::kSphere:
            for (int s = 0; s <= kStacks; ++s) {
                float phi = float(s) / kStacks * kTau * 0.5f;
                for (int i = 0; i <= kSlices; ++i) {
                    float theta = float(i) / kSlices * kTau;
                    Vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
                    Push(v, n * 0.5f, n);
                }
            }
            for (int s = 0; s < kStacks; ++s)
                for (int i = 0; i < kSlices; ++i) {
                    auto a = uint16_t(s * (kSlices + 1) + i), b = uint16_t(a + kSlices + 1);
                    for (uint16_t k : {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)})
                        idx.push_back(k);
                }
            break;
        case SceneRenderer::kCylinder: {
            for (int i = 0; i <= kSlices; ++i) {
                float theta = float(i) / kSlices * kTau;
                Vec3 n(std::cos(theta), 0, std::sin(theta));
                Push(v, n * 0.5f + Vec3(0, -0.5f, 0), n);
                Push(v, n * 0.5f + Vec3(0, 0.5f, 0), n);
            }
            for (int i = 0; i < kSlices; ++i) {
                auto a = uint16_t(i * 2);
                for (int k : {0, 1, 2, 2, 1, 3}) idx.push_back(uint16_t(a + k));
            }
            for (float y : {-0.5f, 0.5f}) {
                auto centre = uint16_t(v.size());
                Push(v, Vec3(0, y, 0), Vec3(0, y * 2, 0));
                for (int i = 0; i <= kSlices; ++i) {
                    float theta = float(i) / kSlices * kTau;
                    Push(v, Vec3(std::cos(theta) * 0.5f, y, std::sin(theta) * 0.5f), Vec3(0, y * 2, 0));
                }
                for (int i = 0; i < kSlices; ++i)
                    for (int k : {0, i + 1, i + 2}) idx.push_back(uint16_t(centre + k));
            }
            break;
        }
        case SceneRenderer::kPlane:
            for (int i = 0; i < 4; ++i)
                Push(v, Vec3((i == 1 || i == 2) ? 0.5f : -0.5f, 0, i < 2 ? -0.5f : 0.5f), {0, 1, 0});
            for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(uint16_t(i));
            break;
        case SceneRenderer::kKinds:
            break;
    }
}

// A figure's pose from its animator's state: the body tilts, lifts or squats in the frame of the
// animator's object, about its feet.
Mat4 FigurePose(const eng::Animator& animator, Color& tint) {
    const std::string& state = animator.IsInTransition() && animator.TransitionWeight() > 0.5f
                                   ? animator.NextStateName()
                                   : animator.CurrentStateName();
    float t = animator.IsInTransition() && animator.TransitionWeight() > 0.5f ? animator.NextNormalizedTime()
                                                                              : animator.NormalizedTime();
    float once = std::clamp(t, 0.0f, 1.0f);
    float loop = t - std::floor(t);
    constexpr float kPi = 3.14159265f;
    Mat4 m(1);
    std::string_view s = state;
    if (s == "Run" || s == "Walk") {
        m = glm::translate(m, Vec3(0, 0.06f * std::abs(std::sin(loop * 2 * kPi)), 0));
    } else if (s == "Die" || s == "Fall") {
        m = glm::rotate(m, -kPi * 0.5f * std::min(1.0f, once * 2.5f), Vec3(1, 0, 0));
        tint = {tint.r * 0.55f, tint.g * 0.55f, tint.b * 0.55f, tint.a};
    } else if (s == "RunningSlide") {
        m = glm::rotate(m, -0.6f * std::sin(once * kPi), Vec3(1, 0, 0));
        m = glm::scale(m, Vec3(1, 1 - 0.35f * std::sin(once * kPi), 1));
    } else if (s == "BigJump" || s == "HeroicJump" || s == "JogJump") {
        float height = s == "JogJump" ? 0.6f : 1.4f;
        m = glm::translate(m, Vec3(0, height * std::sin(once * kPi), 0));
        if (s == "HeroicJump") m = glm::rotate(m, once * 2 * kPi, Vec3(1, 0, 0));
    } else if (s == "Vault") {
        m = glm::translate(m, Vec3(0, 0.7f * std::sin(once * kPi), 0));
        m = glm::rotate(m, 0.5f * std::sin(once * kPi), Vec3(1, 0, 0));
    } else if (s == "Yield") {
        tint = {std::min(1.0f, tint.r + 0.25f), std::min(1.0f, tint.g + 0.25f),
                std::min(1.0f, tint.b + 0.25f), tint.a};
    }
    return m;
}

// The world matrix of e with the pose of the nearest animator above it applied in the animator's frame.
Mat4 PosedWorld(const eng::Entity& e, Color& tint) {
    Mat4 world = e.transform().localToWorld();
    const eng::Animator* animator = e.GetInParents<eng::Animator>();
    if (!animator || !animator->enabled() || animator->states.empty()) return world;
    Mat4 frame = animator->entity().transform().localToWorld();
    return frame * FigurePose(*animator, tint) * glm::inverse(frame) * world;
}

Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Color PreviewTint(Color c, bool blocked) {
    Color signal = blocked ? Color{0.95f, 0.15f, 0.1f, 1} : Color{0.15f, 0.9f, 0.25f, 1};
    return {c.r * 0.3f + signal.r * 0.7f, c.g * 0.3f + signal.g * 0.7f, c.b * 0.3f + signal.b * 0.7f, 0.65f};
}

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
    float up = 0.2f + 0.8f * float((h >> 16) & 0xff) / 255.0f;
    float r = std::sqrt(std::max(0.0f, 1 - up * up));
    return Vec3(std::cos(a) * r, up, std::sin(a) * r);
}

struct TypeIds {
    const eng::TypeInfo* mesh = &eng::TypeOf<eng::MeshRenderer>();
    const eng::TypeInfo* skin = &eng::TypeOf<SkinnedMeshRenderer>();
    const eng::TypeInfo* box = &eng::TypeOf<eng::BoxCollider>();
    const eng::TypeInfo* sphere = &eng::TypeOf<eng::SphereCollider>();
    const eng::TypeInfo* capsule = &eng::TypeOf<eng::CapsuleCollider>();
    const eng::TypeInfo* canvas = &eng::TypeOf<eng::UiCanvas>();
};
const TypeIds& Ids() {
    static const TypeIds ids;
    return ids;
}

// Colours of colliders drawn for objects that have no renderer, by what they are.
Color FallbackColor(const eng::Entity& e) {
    const auto& layers = e.world().layerNames;
    const std::string& layer =
        e.layer() >= 0 && e.layer() < int(layers.size()) ? layers[size_t(e.layer())] : "";
    if (e.CompareTag("Floor") || e.CompareTag("Ground") || layer == "Ground") return {0.46f, 0.55f, 0.42f, 1};
    if (layer == "Unwalkable") return {0.52f, 0.46f, 0.4f, 1};
    if (e.CompareTag("Enemy") || e.CompareTag("Titan")) return {0.85f, 0.2f, 0.15f, 1};
    if (e.CompareTag("Player")) return {0.2f, 0.45f, 0.95f, 1};
    return {0.62f, 0.62f, 0.66f, 1};
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    for (Mesh& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
    if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
    if (program_) glDeleteProgram(program_);
    if (lineProgram_) glDeleteProgram(lineProgram_);
}

bool SceneRenderer::Init(std::string& error) {
    program_ = Link(kVertexShader, kFragmentShader, error);
    if (!program_) return false;
    lineProgram_ = Link(kLineVertexShader, kLineFragmentShader, error);
    if (!lineProgram_) return false;
    viewProjLoc_ = glGetUniformLocation(program_, "uViewProj");
    lightLoc_ = glGetUniformLocation(program_, "uLight");
    cameraLoc_ = glGetUniformLocation(program_, "uCamera");
    fogLoc_ = glGetUniformLocation(program_, "uFog");
    lineViewProjLoc_ = glGetUniformLocation(lineProgram_, "uViewProj");
    glGenBuffers(1, &instanceVbo_);
    for (int k = 0; k < kKinds; ++k) BuildMesh(Kind(k));

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(sizeof(float) * 3));
    glBindVertexArray(0);
    return glGetError() == GL_NO_ERROR || (error = "OpenGL refused to set up the scene renderer", false);
}

void SceneRenderer::BuildMesh(Kind kind) {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    ShapeGeometry(kind, vertices, indices);
    Mesh& m = meshes_[kind];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(sizeof(float) * 3));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint loc = 2; loc <= 9; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    m.indexCount = GLsizei(indices.size());
}

void SceneRenderer::Add(Kind kind, const Mat4& model, Color color) {
    if (color.a <= 0.004f) return;
    Instance inst;
    std::memcpy(inst.model, glm::value_ptr(model), sizeof inst.model);
    glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
    std::memcpy(inst.normal, glm::value_ptr(normal), sizeof inst.normal);
    inst.color[0] = color.r;
    inst.color[1] = color.g;
    inst.color[2] = color.b;
    inst.color[3] = std::min(color.a, 1.0f);
    (color.a < 0.999f ? transparent_ : opaque_)[kind].push_back(inst);
}

void SceneRenderer::AddCapsule(const Mat4& frame, float diameter, float height, Color color) {
    height = std::max(height, diameter);
    float body = height - diameter;
    if (body > 1e-4f) Add(kCylinder, glm::scale(frame, Vec3(diameter, body, diameter)), color);
    for (float end : {-0.5f, 0.5f})
        Add(kSphere, glm::scale(glm::translate(frame, Vec3(0, end * body, 0)), Vec3(diameter)), color);
}

void SceneRenderer::Line(Vec3 a, Vec3 b, Color c) {
    lines_.push_back({{a.x, a.y, a.z}, {c.r, c.g, c.b, c.a}});
    lines_.push_back({{b.x, b.y, b.z}, {c.r, c.g, c.b, c.a}});
}

void SceneRenderer::CollectEntity(const eng::Entity& e, bool drawnAbove, bool& drawnHere) {
    const TypeIds& ids = Ids();
    // A building being placed shows whether it fits: green where it can go, red where it cannot.
    const bool wasPreview = inPreview_;
    if (&e == preview_) inPreview_ = true;
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{inPreview_, wasPreview};
    bool ownRenderer = false;
    bool hasCollider = false;
    for (const auto& up : e.components()) {
        const eng::Component* c = up.get();
        const eng::TypeInfo* type = &c->type();
        if (type == ids.canvas) return;  // screen UI is the UI painter's
        if (type == ids.mesh) {
            auto* r = static_cast<const eng::MeshRenderer*>(c);
            ownRenderer = true;
            if (!r->enabled()) continue;
            Color tint = inPreview_ ? PreviewTint(r->color, previewBlocked_) : r->color;
            Mat4 world = glm::translate(PosedWorld(e, tint), r->center);
            if (r->shape != eng::MeshShape::Plane && !inPreview_) ShadowUnder(e, world, r->size);
            switch (r->shape) {
                case eng::MeshShape::Box:
                    Add(kBox, glm::scale(world, r->size), tint);
                    break;
                case eng::MeshShape::Sphere:
                    Add(kSphere, glm::scale(world, r->size), tint);
                    break;
                case eng::MeshShape::Cylinder:
                    Add(kCylinder, glm::scale(world, r->size), tint);
                    break;
                case eng::MeshShape::Plane:
                    Add(kPlane, glm::scale(world, Vec3(r->size.x, 1, r->size.z)), tint);
                    break;
                case eng::MeshShape::Capsule:
                    AddCapsule(world, r->size.x, r->size.y, tint);
                    break;
            }
        } else if (type == ids.skin) {
            auto* skin = static_cast<const SkinnedMeshRenderer*>(c);
            ownRenderer = true;
            if (!skin->enabled()) continue;
            // A skin is a figure the size of the character's capsule, in its first material's colour.
            Color tint = skin->materials.empty() ? Color{} : skin->materials.front();
            const eng::CapsuleCollider* body = e.GetInParents<eng::CapsuleCollider>();
            const eng::Entity& owner = body ? body->entity() : e;
            float diameter = body ? body->radius * 2 : 0.6f;
            float height = body ? body->height : 1.8f;
            Vec3 centre = body ? body->center : Vec3(0, 0.9f, 0);
            // A titan's hit flash glows: lit or in shade, the figure reads white for its moment.
            if (const Titan_Enemy* titan = owner.Get<Titan_Enemy>(); titan && titan->changingColor)
                tint = {tint.r * 1.6f + 0.2f, tint.g * 1.6f + 0.2f, tint.b * 1.6f + 0.2f, tint.a};
            Mat4 world = glm::translate(PosedWorld(owner, tint), centre);
            if (body && body->direction == 0) world = glm::rotate(world, 1.5707963f, Vec3(0, 0, 1));
            if (body && body->direction == 2) world = glm::rotate(world, 1.5707963f, Vec3(1, 0, 0));
            AddCapsule(world, diameter, height, tint);
            // A soft shadow at the feet, so the figure reads as standing where it stands.
            Mat4 feet = owner.transform().localToWorld();
            float across = diameter * glm::length(Vec3(feet[0])) * 1.7f;
            AddShadow(Vec3(feet[3]), across, across);
            // A head, so the figure reads as one.
            Add(kSphere,
                glm::scale(glm::translate(world, Vec3(0, height * 0.5f + diameter * 0.3f, 0)),
                           Vec3(diameter * 0.8f)),
                Shade(tint, 1.15f));
        } else if (type == ids.box || type == ids.sphere || type == ids.capsule) {
            hasCollider = true;
        }
    }
    drawnHere = ownRenderer;
    bool drawnBelow = false;
    for (size_t i = 0; i < e.childCount(); ++i) {
        const eng::Entity* child = e.Child(i);
        if (!child->activeInHierarchy()) continue;
        bool childDrawn = false;
        CollectEntity(*child, drawnAbove || ownRenderer, childDrawn);
        drawnBelow = drawnBelow || childDrawn;
    }
    drawnHere = drawnHere || drawnBelow;
    if (!hasCollider) return;

    // Colliders: solid ones stand in for objects that draw nothing (ground, walls, props), and
    // trigger volumes show on request.
    bool standIn = !ownRenderer && !drawnBelow && !drawnAbove;
    for (const auto& up : e.components()) {
        auto* col = dynamic_cast<const eng::Collider*>(up.get());
        if (!col || !col->enabled()) continue;
        bool volume = col->isTrigger;
        if (volume ? !showVolumes_ : !standIn) continue;
        Color tint = volume ? Color{0.3f, 0.9f, 1.0f, 0.18f} : FallbackColor(e);
        Mat4 world = e.transform().localToWorld();
        eng::ShapeDesc shape = col->Shape();
        Mat4 at = glm::translate(world, shape.center);
        switch (shape.kind) {
            case eng::ShapeKind::Box:
                Add(kBox, glm::scale(at, shape.size), tint);
                break;
            case eng::ShapeKind::Sphere:
                Add(kSphere, glm::scale(at, Vec3(shape.radius * 2)), tint);
                break;
            case eng::ShapeKind::Capsule: {
                if (shape.axis == 0) at = glm::rotate(at, 1.5707963f, Vec3(0, 0, 1));
                if (shape.axis == 2) at = glm::rotate(at, 1.5707963f, Vec3(1, 0, 0));
                AddCapsule(at, shape.radius * 2, shape.height, tint);
                break;
            }
            default:
                break;
        }
    }
    if (standIn) drawnHere = true;
}

void SceneRenderer::AddShadow(Vec3 ground, float acrossX, float acrossZ) {
    Mat4 m = glm::translate(Mat4(1), ground + Vec3(0, 0.03f, 0));
    shadows_.push_back(glm::scale(m, Vec3(acrossX, 0.01f, acrossZ)));
}

void SceneRenderer::ShadowUnder(const eng::Entity& e, const Mat4& model, Vec3 size) {
    // Things that move (they carry a body or an animator) cast one; the track and its props stand
    // on the ground.
    bool moves = e.GetInParents<eng::Rigidbody>() || e.GetInParents<eng::Animator>();
    if (groundMask_.bits == 0 || !moves || e.layer() == groundLayer_) return;
    // The footprint: the shape's box seen from above.
    Vec3 half(0);
    for (int axis = 0; axis < 3; ++axis) half += glm::abs(Vec3(model[axis]) * size[axis] * 0.5f);
    if (half.x * half.z < 0.08f) return;  // bullets and sparks
    Vec3 from = Vec3(model[3]);
    eng::Hit hit;
    eng::Ray down{from + Vec3(0, 0.05f, 0), Vec3(0, -1, 0)};
    if (!eng::Raycast(*world_, down, 60, groundMask_, hit)) return;
    AddShadow(hit.point, half.x * 2.2f, half.z * 2.2f);
}

void SceneRenderer::CollectBursts(const eng::World& world) {
    std::vector<eng::ParticleEffect*> effects;
    world.FindAll(effects);
    for (const eng::ParticleEffect* p : effects) {
        if (!p->isPlaying() || eng::UiCanvas::Of(p->entity())) continue;
        float life = std::max(p->duration, 0.05f);
        float t = p->looping ? std::fmod(p->time(), life) / life : std::clamp(p->time() / life, 0.0f, 1.0f);
        Vec3 origin = p->entity().transform().position();
        Color color = BurstColor(p->displayName());
        float reach = 0.4f + 1.6f * t;
        float size = 0.22f * (1 - t) + 0.04f;
        auto seed = uint32_t(p->entity().slot().index);
        for (int i = 0; i < 12; ++i) {
            Vec3 at = origin + BurstDirection(i, seed) * reach + Vec3(0, 0.5f, 0);
            Add(kSphere, glm::scale(glm::translate(Mat4(1), at), Vec3(size)), color);
        }
    }
}

void SceneRenderer::CollectDebug() {
    constexpr int kCircle = 16;
    for (const eng::DebugShape& s : eng::DebugDraw::Shapes()) {
        Color c = s.color;
        switch (s.kind) {
            case eng::DebugShapeKind::Line:
                Line(s.a, s.b, c);
                break;
            case eng::DebugShapeKind::Sphere:
                for (int axis = 0; axis < 3; ++axis)
                    for (int i = 0; i < kCircle; ++i) {
                        auto point = [&](int k) {
                            float a = float(k) / kCircle * 6.2831853f;
                            Vec3 p(std::cos(a), std::sin(a), 0);
                            if (axis == 1) p = Vec3(p.x, 0, p.y);
                            if (axis == 2) p = Vec3(0, p.x, p.y);
                            return s.a + p * s.radius;
                        };
                        Line(point(i), point(i + 1), c);
                    }
                break;
            case eng::DebugShapeKind::Box: {
                Vec3 h = s.b * 0.5f;
                auto corner = [&](int k) {
                    Vec3 local((k & 1) ? h.x : -h.x, (k & 2) ? h.y : -h.y, (k & 4) ? h.z : -h.z);
                    return s.a + s.rotation * local;
                };
                for (int k = 0; k < 8; ++k)
                    for (int bit : {1, 2, 4})
                        if (!(k & bit)) Line(corner(k), corner(k | bit), c);
                break;
            }
        }
    }
}

void SceneRenderer::Collect(const eng::World& world, const SceneDrawOptions& options) {
    for (int k = 0; k < kKinds; ++k) {
        opaque_[k].clear();
        transparent_[k].clear();
    }
    lines_.clear();
    shadows_.clear();
    showVolumes_ = options.triggerVolumes;
    const BuildingPlacement* placer = world.FindFirst<BuildingPlacement>();
    preview_ = placer ? placer->currentBuilding.Get() : nullptr;
    previewBlocked_ = placer && placer->hitBuilding;
    inPreview_ = false;
    // Ground for shadows: the physics is only asked where the ground lies below a point.
    world_ = const_cast<eng::World*>(&world);
    groundLayer_ = -1;
    for (size_t i = 0; i < world.layerNames.size(); ++i)
        if (world.layerNames[i] == "Ground") groundLayer_ = int(i);
    groundMask_.bits = groundLayer_ >= 0 && groundLayer_ < 32 ? 1u << groundLayer_ : 0;
    for (const eng::Entity* root : world.roots()) {
        if (!root->activeInHierarchy()) continue;
        bool drawn = false;
        CollectEntity(*root, false, drawn);
    }
    CollectBursts(world);
    for (const Mat4& m : shadows_) Add(kCylinder, m, Color{0, 0, 0, 0.38f});
    if (options.debugShapes) CollectDebug();
}

void SceneRenderer::DrawBatches(bool transparent) {
    for (int k = 0; k < kKinds; ++k) {
        std::vector<Instance>& list = transparent ? transparent_[k] : opaque_[k];
        if (list.empty()) continue;
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Instance)), list.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(meshes_[k].vao);
        auto offset = [](size_t floats) { return reinterpret_cast<void*>(floats * sizeof(float)); };
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(col * 4));
        for (GLuint col = 0; col < 3; ++col)
            glVertexAttribPointer(6 + col, 3, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(16 + col * 3));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), offset(25));
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[k].indexCount, GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(list.size()));
        stats_.instances += list.size();
        ++stats_.drawCalls;
    }
}

void SceneRenderer::Draw(const eng::World& world, eng::Vec2 screen, const SceneDrawOptions& options) {
    stats_ = {};
    const eng::Camera* camera = world.mainCamera();
    Color bg = camera ? camera->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!camera) return;

    Collect(world, options);
    eng::CameraPose pose = camera->pose();
    pose.position += pose.rotation * options.shakeOffset;
    pose.rotation = pose.rotation * eng::QuatFromEuler(options.shakeDegrees);
    Mat4 viewProj = eng::ProjectionMatrix(camera->lens(), screen) * eng::ViewMatrix(pose, camera->lens());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glUseProgram(program_);
    glUniformMatrix4fv(viewProjLoc_, 1, GL_FALSE, glm::value_ptr(viewProj));
    Vec3 light = glm::normalize(Vec3(0.35f, 0.85f, -0.4f));
    glUniform3f(lightLoc_, light.x, light.y, light.z);
    glUniform3f(cameraLoc_, pose.position.x, pose.position.y, pose.position.z);
    glUniform4f(fogLoc_, bg.r, bg.g, bg.b, 0.004f);
    DrawBatches(false);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(true);

    if (!lines_.empty()) {
        glUseProgram(lineProgram_);
        glUniformMatrix4fv(lineViewProjLoc_, 1, GL_FALSE, glm::value_ptr(viewProj));
        glBindVertexArray(lineVao_);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(lines_.size() * sizeof(LineVertex)), lines_.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_LINES, 0, GLsizei(lines_.size()));
        ++stats_.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace app
