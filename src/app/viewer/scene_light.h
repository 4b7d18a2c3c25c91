#pragma once
// The scene's light, shared by every pass that shades: a sun, a sky term and distance fog.
#include <string>

#include "app/viewer/gl.h"
#include "platform/base/types.h"

namespace app {

struct SceneLight {
    eng::Mat4 viewProj{1};
    eng::Vec3 camera{0};
    eng::Color fog{0, 0, 0, 1};  // rgb, and the fog's density in alpha
};

// The fragment shader every shaded pass shares: vColor in, as its vertex shader lit it.
extern const char* const kLitFragmentShader;
// A shaded pass's vertex shader: its body (no version line) after the version line and
// `vec4 Lit(vec3 world, vec3 normal, vec4 color)`, which lights and fogs a vertex's colour.
std::string LitVertexShader(const char* body);

// The lit shader's uniforms in a linked program.
struct LitUniforms {
    GLint viewProj = -1, light = -1, camera = -1, fog = -1;
    void Find(GLuint program);
    void Set(const SceneLight& light) const;
};

}  // namespace app
