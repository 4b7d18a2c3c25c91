/*
 * Makes and deletes the GL names behind a mesh, where 0 means nothing is held, so Create can begin
 * by releasing whatever an earlier call made.
 */
#include "app/viewer/gl_mesh.h"

namespace app {

void GlMesh::Create(bool indexed) {
    Release();
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (indexed) {
        glGenBuffers(1, &ibo_);
        // The vertex array records this binding, so binding the array later brings the index
        // buffer back with it. The GL_ARRAY_BUFFER binding is not recorded.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    }
}

void GlMesh::CreateStatic(const void* vertices, size_t vertexBytes, const uint16_t* indices,
                          size_t indexCount) {
    Create(true);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexBytes), vertices, GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount * sizeof(uint16_t)), indices, GL_STATIC_DRAW);
    indexCount_ = GLsizei(indexCount);
}

void GlMesh::Release() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    vao_ = vbo_ = ibo_ = 0;
    indexCount_ = 0;
}

}  // namespace app
