#pragma once
// A mesh's GL objects, owned: a vertex array with its vertex buffer and, when indexed, its index
// buffer. The passes describe the attributes themselves; this deletes what it made, once, with
// the context still current (Release) or at the end.
#include <cstddef>
#include <cstdint>

#include "app/viewer/gl.h"

namespace app {

class GlMesh {
  public:
    GlMesh() = default;
    ~GlMesh() { Release(); }
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    // Makes the objects and leaves the array bound, its buffers bound to their targets, for the
    // caller to fill and describe.
    void Create(bool indexed);
    // Creates an indexed mesh and fills both buffers for good (GL_STATIC_DRAW).
    void CreateStatic(const void* vertices, size_t vertexBytes, const uint16_t* indices, size_t indexCount);
    // Deletes the GL objects (a second call does nothing).
    void Release();

    void Bind() const { glBindVertexArray(vao_); }
    GLuint vertexBuffer() const { return vbo_; }
    GLuint indexBuffer() const { return ibo_; }
    // Indices of a static mesh, for its draws.
    GLsizei indexCount() const { return indexCount_; }

  private:
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLsizei indexCount_ = 0;
};

}  // namespace app
