/*
 * Holds the GLSL that the shaded passes share and feeds its uniforms. LitVertexShader joins the
 * version line, the Lit function and a pass's own body. Once the program is linked, Find looks up
 * the locations and Set sends the values. Set writes to the program in use, so glUseProgram has to
 * come first.
 */
#include "app/viewer/scene_light.h"

#include <string>

#include <glm/gtc/type_ptr.hpp>

namespace app {

// The fog grows with distance: at density 0.004 and 250 units it is 1 - exp(-1), about 0.63. The
// cap of 0.85 leaves far shapes at least 15% of their lit colour.
const char* const kLitVertexFunctions = R"(
uniform vec3 uLight;
uniform vec3 uCamera;
uniform vec4 uFog;
// A colour lit by the sun and the sky and fogged by distance, at a vertex: the shapes are
// low-poly with flat faces, so a face is shaded as its pixels would be, and the fog changes
// little across a triangle. The pixels only take the result.
vec4 Lit(vec3 world, vec3 normal, vec4 color) {
    vec3 n = normalize(normal);
    vec3 toEye = uCamera - world;
    if (dot(n, toEye) < 0.0) n = -n;  // planes and open shapes light from either side
    float diffuse = max(dot(n, uLight), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 c = color.rgb * (0.22 + 0.18 * sky + 0.7 * diffuse);
    float fog = 1.0 - exp(-uFog.w * length(toEye));
    return vec4(mix(c, uFog.rgb, clamp(fog, 0.0, 0.85)), color.a);
}
)";

const char* const kLitFragmentShader = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

std::string LitVertexShader(const char* body) {
    return std::string("#version 330 core\n") + kLitVertexFunctions + body;
}

void LitUniforms::Find(GLuint program) {
    viewProj = glGetUniformLocation(program, "uViewProj");
    light = glGetUniformLocation(program, "uLight");
    camera = glGetUniformLocation(program, "uCamera");
    fog = glGetUniformLocation(program, "uFog");
}

void LitUniforms::Set(const SceneLight& s) const {
    glUniformMatrix4fv(viewProj, 1, GL_FALSE, glm::value_ptr(s.viewProj));
    // Unit length, because Lit takes the dot product with the normal as the cosine.
    eng::Vec3 sun = glm::normalize(eng::Vec3(0.35f, 0.85f, -0.4f));
    glUniform3f(light, sun.x, sun.y, sun.z);
    glUniform3f(camera, s.camera.x, s.camera.y, s.camera.z);
    glUniform4f(fog, s.fog.r, s.fog.g, s.fog.b, s.fog.a);
}

}  // namespace app
