/*
 * Draws the unit shapes with one instanced call per kind that has instances. Init builds a static
 * mesh per kind and one shared instance buffer. In a frame, Upload packs the opaque and
 * transparent lists into that buffer and notes where each begins; Draw then runs once for each of
 * the two groups. Draw takes its counts from the list and its offsets from Upload, so the list
 * must not change between them.
 */
#include "app/viewer/shape_pass.h"

#include <cstddef>

#include "app/viewer/gl_program.h"
#include "app/viewer/shape_geometry.h"

namespace app {
namespace {

// An instance carries the top three rows of its model matrix; the fourth is taken as 0, 0, 0, 1.
// Cofactors need no division, so a scale of zero does no harm there, and Lit normalises the
// result.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iRow0;
layout(location = 3) in vec4 iRow1;
layout(location = 4) in vec4 iRow2;
layout(location = 5) in vec4 iColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vec4 local = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, local), dot(iRow1, local), dot(iRow2, local));
    // The cofactors of the model's 3x3: its inverse transpose times its determinant.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vColor = Lit(world, mat3(cross(c1, c2), cross(c2, c0), cross(c0, c1)) * aNormal, iColor);
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// With a buffer bound, glVertexAttribPointer reads its pointer argument as a byte offset into that
// buffer.
void* Offset(size_t bytes) {
    return reinterpret_cast<void*>(bytes);
}

}  // namespace

// The names are 0 until Init creates them. The GL context must still be current here.
ShapePass::~ShapePass() {
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (program_) glDeleteProgram(program_);
}

bool ShapePass::Init(std::string& error) {
    program_ = LinkProgram(LitVertexShader(kVertexShader).c_str(), kLitFragmentShader, error);
    if (!program_) return false;
    uniforms_.Find(program_);
    glGenBuffers(1, &instanceVbo_);
    for (int k = 0; k < kShapeKinds; ++k) BuildMesh(ShapeKind(k));
    glBindVertexArray(0);
    return true;
}

// Relies on CreateStatic leaving the mesh's vertex array and vertex buffer bound, as the attribute
// calls apply to those.
void ShapePass::BuildMesh(ShapeKind kind) {
    std::vector<ShapeVertex> v;
    std::vector<uint16_t> idx;
    ShapeGeometry(kind, v, idx);
    GlMesh& m = meshes_[kind];
    m.CreateStatic(v.data(), v.size() * sizeof(ShapeVertex), idx.data(), idx.size());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), Offset(3 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint a = 2; a <= 5; ++a) {
        glEnableVertexAttribArray(a);
        // Moves on once per instance, not per vertex. The pointers for 2 to 5 are set in Draw,
        // because their offsets change from frame to frame.
        glVertexAttribDivisor(a, 1);
    }
}

void ShapePass::Upload(const DrawList& list) {
    staging_.clear();
    for (int transparent = 0; transparent < 2; ++transparent)
        for (int k = 0; k < kShapeKinds; ++k) {
            // Counted in instances. If the first two kinds hold 3 and 2 opaque shapes, the third
            // starts at 5; the transparent ones follow the last opaque kind.
            first_[transparent][k] = staging_.size();
            const std::vector<ShapeInstance>& l = transparent ? list.transparent[k] : list.opaque[k];
            staging_.insert(staging_.end(), l.begin(), l.end());
        }
    // With nothing staged, Draw finds its lists empty too and never reads the buffer.
    if (staging_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Gives the buffer fresh storage of this frame's size, so there is no capacity to track.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging_.size() * sizeof(ShapeInstance)), staging_.data(),
                 GL_STREAM_DRAW);
}

size_t ShapePass::Draw(const DrawList& list, const SceneLight& light, bool transparent) {
    size_t calls = 0;
    bool ready = false;
    for (int k = 0; k < kShapeKinds; ++k) {
        const std::vector<ShapeInstance>& l = transparent ? list.transparent[k] : list.opaque[k];
        if (l.empty()) continue;
        // The program and uniforms are set at the first kind that has instances, so an empty group
        // costs no GL calls.
        if (!ready) {
            glUseProgram(program_);
            uniforms_.Set(light);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            ready = true;
        }
        meshes_[k].Bind();
        // GL 3.3 has no base instance for draw calls, so the attribute pointers are moved to the
        // kind's first instance instead. They take the buffer bound above, which binding a vertex
        // array does not change.
        size_t base = first_[transparent ? 1 : 0][k] * sizeof(ShapeInstance);
        for (GLuint row = 0; row < 3; ++row)
            glVertexAttribPointer(2 + row, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeInstance),
                                  Offset(base + offsetof(ShapeInstance, rows) + row * 4 * sizeof(float)));
        // Normalised: the colour's bytes 0 to 255 reach the shader as 0 to 1.
        glVertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ShapeInstance),
                              Offset(base + offsetof(ShapeInstance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[k].indexCount(), GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(l.size()));
        ++calls;
    }
    return calls;
}

}  // namespace app
