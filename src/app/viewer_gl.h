#pragma once
// OpenGL 3.3 core entry points, declared by the system's headers and resolved at link time by
// GLVND's libOpenGL, which hands each call to the context made current (GLX or EGL).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
