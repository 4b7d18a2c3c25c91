/*
 * Turns ImGui's draw data into scissored, indexed draws through one program and one mesh, whose
 * two buffers are refilled for each draw list. Init has to succeed first: it links the program,
 * describes ImDrawVert to the vertex array and uploads the font atlas, whose GL name becomes
 * ImGui's texture id. Render reads such ids back from the commands to choose what to bind.
 */
#include "app/viewer/imgui_gl.h"

#include <cstddef>

#include <imgui.h>

#include "app/viewer/gl_program.h"

namespace app {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

}  // namespace

ImGuiGl::~ImGuiGl() {
    Release();
}

// The names go back to 0, so the destructor's call after an explicit Release deletes nothing
// twice.
void ImGuiGl::Release() {
    if (font_) glDeleteTextures(1, &font_);
    mesh_.Release();
    if (program_) glDeleteProgram(program_);
    font_ = program_ = 0;
}

bool ImGuiGl::Init(std::string& error) {
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererName = "squadrun";
    program_ = LinkProgram(kVertexShader, kFragmentShader, error);
    if (!program_) return false;
    projLoc_ = glGetUniformLocation(program_, "uProj");
    texLoc_ = glGetUniformLocation(program_, "uTexture");

    mesh_.Create(true);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    auto at = [](size_t offset) { return reinterpret_cast<void*>(offset); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
    // The colour is four bytes; GL_TRUE scales them to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &font_);
    glBindTexture(GL_TEXTURE_2D, font_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are read as tightly packed for this upload, then GL's default of 4 is put back for
    // later ones.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(font_)));
    return true;
}

void ImGuiGl::Render(const ImDrawData& data) {
    float width = data.DisplaySize.x * data.FramebufferScale.x;
    float height = data.DisplaySize.y * data.FramebufferScale.y;
    // Reset before the early return, so a frame with nothing to draw reports 0 and not the
    // previous count.
    drawCalls_ = 0;
    if (width <= 0 || height <= 0 || data.CmdListsCount == 0) return;

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that the target's alpha builds up as coverage: 0.5 over 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
    float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
    // Column by column, an orthographic projection with y pointing down. With DisplayPos 0 and a
    // display 800 wide, x = 0 lands on -1 and x = 800 on 2 / 800 * 800 - 1 = 1, while the top edge
    // lands on y = 1.
    const float proj[16] = {2 / (r - l),       0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
                            (t + b) / (b - t), 0, 1};
    glUseProgram(program_);
    glUniformMatrix4fv(projLoc_, 1, GL_FALSE, proj);
    glUniform1i(texLoc_, 0);
    glActiveTexture(GL_TEXTURE0);
    mesh_.Bind();
    glBindBuffer(GL_ARRAY_BUFFER, mesh_.vertexBuffer());

    ImVec2 clipOff = data.DisplayPos, clipScale = data.FramebufferScale;
    GLuint bound = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
        const ImDrawList* list = data.CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size) * GLsizeiptr(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     GLsizeiptr(list->IdxBuffer.Size) * GLsizeiptr(sizeof(ImDrawIdx)), list->IdxBuffer.Data,
                     GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value, not a function, so it must
                // not be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            float x0 = (cmd.ClipRect.x - clipOff.x) * clipScale.x,
                  y0 = (cmd.ClipRect.y - clipOff.y) * clipScale.y;
            float x1 = (cmd.ClipRect.z - clipOff.x) * clipScale.x,
                  y1 = (cmd.ClipRect.w - clipOff.y) * clipScale.y;
            if (x1 <= x0 || y1 <= y0) continue;
            // GL's scissor box starts at its lower-left corner, hence the flip: with height 600, a
            // clip from y0 = 100 to y1 = 150 starts at 450 and is 50 high.
            glScissor(GLint(x0), GLint(height - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
            auto texture = GLuint(reinterpret_cast<intptr_t>(cmd.GetTexID()));
            if (texture != bound) {
                glBindTexture(GL_TEXTURE_2D, texture);
                bound = texture;
            }
            // IdxOffset counts indices but GL wants bytes: offset 6 with 16-bit indices is byte
            // 12.
            glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                           sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)));
            ++drawCalls_;
        }
    }
    // Back to the state the frame loop starts from.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
}

}  // namespace app
