#include "app/viewer/shape_pass.h"

#include "app/viewer/gl_program.h"
#include "app/viewer/shape_geometry.h"

namespace app {
namespace {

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

void* Offset(size_t bytes) {
    return reinterpret_cast<void*>(bytes);
}

}  // namespace

ShapePass::~ShapePass() {
    for (Mesh& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (program_) glDeleteProgram(program_);
}

bool ShapePass::Init(std::string& error) {
    program_ = LinkProgram(kVertexShader, kLitFragmentShader, error);
    if (!program_) return false;
    uniforms_.Find(program_);
    glGenBuffers(1, &instanceVbo_);
    for (int k = 0; k < kShapeKinds; ++k) BuildMesh(ShapeKind(k));
    glBindVertexArray(0);
    return true;
}

void ShapePass::BuildMesh(ShapeKind kind) {
    std::vector<ShapeVertex> v;
    std::vector<uint16_t> idx;
    ShapeGeometry(kind, v, idx);
    Mesh& m = meshes_[kind];
    m.indexCount = GLsizei(idx.size());
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(ShapeVertex)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeVertex), Offset(3 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint a = 2; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
}

void ShapePass::Upload(const DrawList& list) {
    staging_.clear();
    for (int transparent = 0; transparent < 2; ++transparent)
        for (int k = 0; k < kShapeKinds; ++k) {
            first_[transparent][k] = staging_.size();
            const std::vector<ShapeInstance>& l = transparent ? list.transparent[k] : list.opaque[k];
            staging_.insert(staging_.end(), l.begin(), l.end());
        }
    if (staging_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging_.size() * sizeof(ShapeInstance)), staging_.data(),
                 GL_STREAM_DRAW);
}

size_t ShapePass::Draw(const DrawList& list, const SceneLight& light, bool transparent) {
    size_t calls = 0;
    bool ready = false;
    for (int k = 0; k < kShapeKinds; ++k) {
        const std::vector<ShapeInstance>& l = transparent ? list.transparent[k] : list.opaque[k];
        if (l.empty()) continue;
        if (!ready) {
            glUseProgram(program_);
            uniforms_.Set(light);
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            ready = true;
        }
        glBindVertexArray(meshes_[k].vao);
        size_t base = first_[transparent ? 1 : 0][k] * sizeof(ShapeInstance);
        auto at = [base](size_t floats) { return Offset(base + floats * sizeof(float)); };
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeInstance), at(col * 4));
        for (GLuint col = 0; col < 3; ++col)
            glVertexAttribPointer(6 + col, 3, GL_FLOAT, GL_FALSE, sizeof(ShapeInstance), at(16 + col * 3));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(ShapeInstance), at(25));
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[k].indexCount, GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(l.size()));
        ++calls;
    }
    return calls;
}

}  // namespace app
