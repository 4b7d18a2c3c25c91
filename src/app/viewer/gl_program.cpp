#include "app/viewer/gl_program.h"

#include <cstring>

namespace app {

#if defined(SQUADRUN_GL_QUERY_COUNT)
unsigned long glQueryCount = 0;
#endif

namespace {

// Compiled but not asked how it went: each question waits for the GL (in the browser, for its
// process), so a program asks only whether it linked, and its shaders only when it did not.
GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    // The sources' own first line gives way to this build's GLSL version (desktop or WebGL 2).
    const char* body = std::strchr(source, '\n');
    const char* parts[] = {SQUADRUN_GLSL_VERSION, body ? body + 1 : source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

// Why a program did not link: the first shader that did not compile, else the link's own log.
std::string LinkFailure(GLuint program, const GLuint (&shaders)[2]) {
    char log[1024] = {};
    for (GLuint shader : shaders) {
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            return std::string("a shader does not compile: ") + log;
        }
    }
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    return std::string("a shader program does not link: ") + log;
}

}  // namespace

GLuint LinkProgram(const char* vs, const char* fs, std::string& error) {
    const GLuint shaders[2] = {Compile(GL_VERTEX_SHADER, vs), Compile(GL_FRAGMENT_SHADER, fs)};
    GLuint program = glCreateProgram();
    for (GLuint shader : shaders) glAttachShader(program, shader);
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = LinkFailure(program, shaders);
        glDeleteProgram(program);
        program = 0;
    }
    for (GLuint shader : shaders) glDeleteShader(shader);
    return program;
}

}  // namespace app
