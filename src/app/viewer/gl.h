#pragma once
// OpenGL 3.3 core entry points, declared by the system's headers and resolved at link time by
// GLVND's libOpenGL, which hands each call to the context made current (GLX or EGL). In the
// browser the same calls are OpenGL ES 3.0 (WebGL 2), whose shaders want another first line.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define SQUADRUN_GLSL_VERSION "#version 300 es\nprecision highp float;\n"
#else
#include <GL/gl.h>
#include <GL/glext.h>
#define SQUADRUN_GLSL_VERSION "#version 330 core\n"
#endif

// Debug builds count every call that asks the GL something back (a state read, an error check,
// a pixel read): each one waits for the GPU or the browser's GL process, so the frame loop
// issues none. The shot's report gives the count of its frame.
#if defined(SQUADRUN_GL_QUERY_COUNT)
namespace app {
extern unsigned long glQueryCount;
}  // namespace app
#define SQUADRUN_COUNTED(call) (++::app::glQueryCount, call)
#define glGetIntegerv(...) SQUADRUN_COUNTED(glGetIntegerv(__VA_ARGS__))
#define glGetFloatv(...) SQUADRUN_COUNTED(glGetFloatv(__VA_ARGS__))
#define glGetBooleanv(...) SQUADRUN_COUNTED(glGetBooleanv(__VA_ARGS__))
#define glGetString(...) SQUADRUN_COUNTED(glGetString(__VA_ARGS__))
#define glGetStringi(...) SQUADRUN_COUNTED(glGetStringi(__VA_ARGS__))
#define glIsEnabled(...) SQUADRUN_COUNTED(glIsEnabled(__VA_ARGS__))
#define glGetError(...) SQUADRUN_COUNTED(glGetError(__VA_ARGS__))
#define glGetShaderiv(...) SQUADRUN_COUNTED(glGetShaderiv(__VA_ARGS__))
#define glGetProgramiv(...) SQUADRUN_COUNTED(glGetProgramiv(__VA_ARGS__))
#define glGetUniformLocation(...) SQUADRUN_COUNTED(glGetUniformLocation(__VA_ARGS__))
#define glGetAttribLocation(...) SQUADRUN_COUNTED(glGetAttribLocation(__VA_ARGS__))
#define glReadPixels(...) SQUADRUN_COUNTED(glReadPixels(__VA_ARGS__))
#define glFinish(...) SQUADRUN_COUNTED(glFinish(__VA_ARGS__))
#endif
