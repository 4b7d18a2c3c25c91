#pragma once
// Draws the posed figures: one instanced call per figure mesh, skinned in the vertex shader from
// a texture of the frame's joint matrices (texelFetch, so WebGL 2 / GLES 3.0 serves it too).
#include <string>
#include <vector>

#include "app/viewer/draw_list.h"
#include "app/viewer/gl.h"
#include "app/viewer/gl_mesh.h"
#include "app/viewer/scene_light.h"
#include "platform/presentation/figure_clips.h"

namespace app {

class FigurePass {
  public:
    FigurePass() = default;
    ~FigurePass();
    FigurePass(const FigurePass&) = delete;
    FigurePass& operator=(const FigurePass&) = delete;

    // Builds the meshes from the skeletons "person" and "brute"; false with a message.
    bool Init(const eng::FigureClips& clips, std::string& error);
    // Uploads the frame's joints and instances and draws them; returns the draw calls made.
    size_t Draw(const DrawList& list, const SceneLight& light);

  private:
    GlMesh meshes_[kFigureMeshes];
    GLuint program_ = 0, instanceVbo_ = 0, jointTexture_ = 0;
    GLint jointsLoc_ = -1;
    LitUniforms uniforms_;
    int textureRows_ = 0;
    std::vector<float> jointRows_;
    std::vector<FigureInstance> staging_;
};

}  // namespace app
