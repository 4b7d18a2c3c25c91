#pragma once
// Compiling and linking the viewer's shader programs, for desktop GL 3.3 and WebGL 2 alike.
#include <string>

#include "app/viewer/gl.h"

namespace app {

// A linked program from the two sources (their first line gives way to this build's GLSL
// version); 0 with a message.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace app
