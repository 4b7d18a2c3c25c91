#pragma once
// The scene's light, shared by every pass that shades: a sun, a sky term and distance fog.
#include "app/viewer/gl.h"
#include "platform/base/types.h"

namespace app {

struct SceneLight {
    eng::Mat4 viewProj{1};
    eng::Vec3 camera{0};
    eng::Color fog{0, 0, 0, 1};  // rgb, and the fog's density in alpha
};

// The fragment shader every shaded pass shares: vNormal, vWorld and vColor in, lit and fogged.
extern const char* const kLitFragmentShader;

// The lit shader's uniforms in a linked program.
struct LitUniforms {
    GLint viewProj = -1, light = -1, camera = -1, fog = -1;
    void Find(GLuint program);
    void Set(const SceneLight& light) const;
};

}  // namespace app
