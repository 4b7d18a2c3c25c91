#pragma once
// Draws the frame's debug lines in one call.
#include <string>

#include "app/viewer/draw_list.h"
#include "app/viewer/gl.h"
#include "app/viewer/gl_mesh.h"
#include "platform/base/types.h"

namespace app {

class LinePass {
  public:
    LinePass() = default;
    ~LinePass();
    LinePass(const LinePass&) = delete;
    LinePass& operator=(const LinePass&) = delete;

    bool Init(std::string& error);
    // Returns the draw calls made (0 without lines).
    size_t Draw(const DrawList& list, const eng::Mat4& viewProj);

  private:
    GLuint program_ = 0;
    GlMesh mesh_;
    GLint viewProjLoc_ = -1;
};

}  // namespace app
