#pragma once
// Draws the unit shapes' instances: one upload of every instance of the frame, then one
// instanced call per shape kind, opaque kinds first, see-through ones after them.
#include <string>
#include <vector>

#include "app/viewer/draw_list.h"
#include "app/viewer/gl.h"
#include "app/viewer/gl_mesh.h"
#include "app/viewer/scene_light.h"

namespace app {

class ShapePass {
  public:
    ShapePass() = default;
    ~ShapePass();
    ShapePass(const ShapePass&) = delete;
    ShapePass& operator=(const ShapePass&) = delete;

    bool Init(std::string& error);
    // Uploads the frame's instances (before any of them is drawn).
    void Upload(const DrawList& list);
    // Draws the opaque or the see-through instances; returns the draw calls made.
    size_t Draw(const DrawList& list, const SceneLight& light, bool transparent);

  private:
    void BuildMesh(ShapeKind kind);

    GlMesh meshes_[kShapeKinds];
    GLuint program_ = 0, instanceVbo_ = 0;
    LitUniforms uniforms_;
    std::vector<ShapeInstance> staging_;
    size_t first_[2][kShapeKinds] = {};  // where each list starts in the upload
};

}  // namespace app
