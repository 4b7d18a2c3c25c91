/*
 * Uploads the frame's line vertices and draws them with one program and an unindexed mesh. Init
 * has to succeed before Draw is used.
 */
#include "app/viewer/line_pass.h"

#include <glm/gtc/type_ptr.hpp>

#include "app/viewer/gl_program.h"

namespace app {
namespace {

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace

// The mesh deletes its own objects right after this, so the context must still be current.
LinePass::~LinePass() {
    if (program_) glDeleteProgram(program_);
}

bool LinePass::Init(std::string& error) {
    program_ = LinkProgram(kVertexShader, kFragmentShader, error);
    if (!program_) return false;
    viewProjLoc_ = glGetUniformLocation(program_, "uViewProj");
    mesh_.Create(false);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
    glEnableVertexAttribArray(1);
    // The colour starts after the three position floats, at byte 12, so LineVertex has to keep
    // that layout.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

size_t LinePass::Draw(const DrawList& list, const eng::Mat4& viewProj) {
    if (list.lines.empty()) return 0;
    glUseProgram(program_);
    glUniformMatrix4fv(viewProjLoc_, 1, GL_FALSE, glm::value_ptr(viewProj));
    mesh_.Bind();
    // Binding the vertex array does not restore this target, and the upload below writes to
    // whatever is bound to it.
    glBindBuffer(GL_ARRAY_BUFFER, mesh_.vertexBuffer());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.lines.size() * sizeof(LineVertex)), list.lines.data(),
                 GL_STREAM_DRAW);
    // The count is in vertices, two for each line: 10 vertices draw 5 lines.
    glDrawArrays(GL_LINES, 0, GLsizei(list.lines.size()));
    return 1;
}

}  // namespace app
