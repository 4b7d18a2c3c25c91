#include "app/viewer/scene_light.h"

#include <glm/gtc/type_ptr.hpp>

namespace app {

const char* const kLitFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLight;
uniform vec3 uCamera;
uniform vec4 uFog;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uCamera - vWorld;
    if (dot(n, toEye) < 0.0) n = -n;  // planes and open shapes light from either side
    float diffuse = max(dot(n, uLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 c = vColor.rgb * (0.22 + 0.18 * sky + 0.7 * diffuse);
    float fog = 1.0 - exp(-uFog.w * length(toEye));
    fragColor = vec4(mix(c, uFog.rgb, clamp(fog, 0.0, 0.85)), vColor.a);
}
)";

void LitUniforms::Find(GLuint program) {
    viewProj = glGetUniformLocation(program, "uViewProj");
    light = glGetUniformLocation(program, "uLight");
    camera = glGetUniformLocation(program, "uCamera");
    fog = glGetUniformLocation(program, "uFog");
}

void LitUniforms::Set(const SceneLight& s) const {
    glUniformMatrix4fv(viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
    eng::Vec3 sun = glm::normalize(eng::Vec3(0.35f, 0.85f, -0.4f));
    glUniform3f(light, sun.x, sun.y, sun.z);
    glUniform3f(camera, s.camera.x, s.camera.y, s.camera.z);
    glUniform4f(fog, s.fog.r, s.fog.g, s.fog.b, s.fog.a);
}

}  // namespace app
