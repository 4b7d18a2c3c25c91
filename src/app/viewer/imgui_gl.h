#pragma once
// Draws ImGui's frame with GL 3.3 / WebGL 2, without asking GL for its state: it sets what it
// needs and leaves the state the frame loop starts from (no blend, depth or scissor test, no
// program, array or texture bound). A state read waits for the GPU (in the browser, for the GL
// process to finish the frame), which the backend ImGui ships does seven times a frame.
#include <string>

#include "app/viewer/gl.h"
#include "app/viewer/gl_mesh.h"

struct ImDrawData;

namespace app {

class ImGuiGl {
  public:
    ImGuiGl() = default;
    ~ImGuiGl();
    ImGuiGl(const ImGuiGl&) = delete;
    ImGuiGl& operator=(const ImGuiGl&) = delete;

    // Needs a current context and ImGui's context with its fonts added; false with a message.
    bool Init(std::string& error);
    void Render(const ImDrawData& data);
    // Deletes its GL objects while the context is still current (the destructor does too).
    void Release();
    // Draw calls of the last Render.
    int drawCalls() const { return drawCalls_; }

  private:
    GLuint program_ = 0, font_ = 0;
    GlMesh mesh_;
    GLint projLoc_ = -1, texLoc_ = -1;
    int drawCalls_ = 0;
};

}  // namespace app
