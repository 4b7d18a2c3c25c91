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
