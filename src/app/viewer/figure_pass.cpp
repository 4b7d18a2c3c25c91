/*
 * Figures are drawn by instancing, with joint matrices fetched from a float texture in the vertex
 * shader. Init has to succeed before Draw, and both, like the destructor, need the GL context
 * current. Draw packs the instances of all meshes into one buffer, uploads the joints as whole
 * texture rows, then issues one call per mesh that has figures. The texture and the staging
 * vectors live on between frames to save reallocating.
 */
#include "app/viewer/figure_pass.h"

#include <cstddef>

#include "app/viewer/figure_mesh.h"
#include "app/viewer/gl_program.h"

namespace app {
namespace {

// Joints per row of the joint texture, three RGBA texels each.
constexpr int kJointsPerRow = 256;

// Each joint is three texels holding the rows of a 3x4 matrix, so joint 300 starts at column 132
// of row 1. The literal 256 must equal kJointsPerRow. iData carries the first joint, the gun
// number and the flash, in that order, and FigureInstance must keep them right after its four
// colour floats. Adding 0.5 rounds the float indices before they are cut to int.
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aPaint;
layout(location = 3) in vec2 aBone;
layout(location = 4) in vec4 iColor;
layout(location = 5) in vec4 iData;
uniform mat4 uViewProj;
uniform highp sampler2D uJoints;
out vec4 vColor;
void main() {
    int j = int(iData.x + 0.5) + int(aBone.x + 0.5);
    ivec2 p = ivec2((j % 256) * 3, j / 256);
    vec4 r0 = texelFetch(uJoints, p, 0);
    vec4 r1 = texelFetch(uJoints, p + ivec2(1, 0), 0);
    vec4 r2 = texelFetch(uJoints, p + ivec2(2, 0), 0);
    vec4 local = vec4(aPos, 1.0);
    vec3 world = vec3(dot(r0, local), dot(r1, local), dot(r2, local));
    vec3 normal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
    vec3 c = aPaint.a > 0.5 ? aPaint.rgb * iColor.rgb : aPaint.rgb;
    vColor = Lit(world, normal, vec4(mix(c, vec3(1.0), iData.z), iColor.a));
    gl_Position = uViewProj * vec4(world, 1.0);
    // A gun the figure does not hold lies outside the view, where its triangles are clipped.
    if (aBone.y > 0.5 && abs(aBone.y - iData.y) > 0.5) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
}
)";

// With a buffer bound to GL_ARRAY_BUFFER, glVertexAttribPointer reads its pointer argument as a
// byte offset into that buffer.
void* Offset(size_t bytes) {
    return reinterpret_cast<void*>(bytes);
}

}  // namespace

FigurePass::~FigurePass() {
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (jointTexture_) glDeleteTextures(1, &jointTexture_);
    if (program_) glDeleteProgram(program_);
}

bool FigurePass::Init(const eng::FigureClips& clips, std::string& error) {
    // The names must stand in the order of the mesh constants, as k indexes the skeletons, meshes_
    // and list.figures alike. Both skeletons are looked up before any GL object is created.
    const char* names[kFigureMeshes] = {"person", "brute"};
    const eng::FigureSkeleton* skeletons[kFigureMeshes] = {};
    for (int k = 0; k < kFigureMeshes; ++k) {
        skeletons[k] = clips.FindSkeleton(names[k]);
        if (!skeletons[k]) {
            error = std::string("the figures file has no skeleton \"") + names[k] + "\"";
            return false;
        }
    }
    program_ = LinkProgram(LitVertexShader(kVertexShader).c_str(), kLitFragmentShader, error);
    if (!program_) return false;
    uniforms_.Find(program_);
    jointsLoc_ = glGetUniformLocation(program_, "uJoints");
    glGenBuffers(1, &instanceVbo_);
    glGenTextures(1, &jointTexture_);
    glBindTexture(GL_TEXTURE_2D, jointTexture_);
    // Nearest filtering is required: the default minifying filter expects mipmaps this texture
    // lacks, and GLES 3.0 does not filter 32-bit float textures linearly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    for (int k = 0; k < kFigureMeshes; ++k) {
        FigureGeometry g;
        BuildFigureGeometry(clips, *skeletons[k], k == kPersonMesh, g);
        meshes_[k].CreateStatic(g.vertices.data(), g.vertices.size() * sizeof(FigureVertex), g.indices.data(),
                                g.indices.size());
        // The last attribute reads two floats, joint and group, as one vec2, so those fields must
        // stay adjacent in FigureVertex.
        const GLint sizes[4] = {3, 3, 4, 2};
        const size_t offsets[4] = {offsetof(FigureVertex, pos), offsetof(FigureVertex, normal),
                                   offsetof(FigureVertex, paint), offsetof(FigureVertex, joint)};
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, sizeof(FigureVertex), Offset(offsets[a]));
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (GLuint a = 4; a <= 5; ++a) {
            glEnableVertexAttribArray(a);
            // A divisor of 1 advances the attribute once per figure instead of once per vertex.
            // The pointers for 4 and 5 are set in Draw, where the offsets are known.
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(0);
    return true;
}

size_t FigurePass::Draw(const DrawList& list, const SceneLight& light) {
    staging_.clear();
    size_t first[kFigureMeshes] = {};
    for (int k = 0; k < kFigureMeshes; ++k) {
        // With 3 people and 2 brutes the starts are 0 and 3.
        first[k] = staging_.size();
        staging_.insert(staging_.end(), list.figures[k].begin(), list.figures[k].end());
    }
    if (staging_.empty()) return 0;

    // The joints, whole rows of the texture; it grows by doubling and is never read back.
    int rows = int((list.jointCount() + kJointsPerRow - 1) / kJointsPerRow);
    jointRows_.assign(list.joints.begin(), list.joints.end());
    // The upload reads full rows, so the tail is padded with zeros at 12 floats a joint: 300
    // joints take 2 rows, or 6144 floats.
    jointRows_.resize(size_t(rows) * kJointsPerRow * 12, 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, jointTexture_);
    if (rows > textureRows_) {
        // Five rows allocate eight. The new storage starts undefined, but the upload that follows
        // fills all the rows this frame uses.
        textureRows_ = 1;
        while (textureRows_ < rows) textureRows_ *= 2;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kJointsPerRow * 3, textureRows_, 0, GL_RGBA, GL_FLOAT,
                     nullptr);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kJointsPerRow * 3, rows, GL_RGBA, GL_FLOAT, jointRows_.data());

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Respecifying the whole buffer lets the driver hand out new storage rather than wait for
    // draws still using the old data.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(staging_.size() * sizeof(FigureInstance)), staging_.data(),
                 GL_STREAM_DRAW);
    glUseProgram(program_);
    uniforms_.Set(light);
    glUniform1i(jointsLoc_, 0);
    size_t calls = 0;
    for (int k = 0; k < kFigureMeshes; ++k) {
        if (list.figures[k].empty()) continue;
        meshes_[k].Bind();
        // GLES 3.0 has no base-instance draw, so each mesh's share is reached by moving the
        // attribute pointers. They capture the buffer bound at that moment, so instanceVbo_ must
        // still be bound here.
        size_t base = first[k] * sizeof(FigureInstance);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(FigureInstance), Offset(base));
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(FigureInstance),
                              Offset(base + 4 * sizeof(float)));
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[k].indexCount(), GL_UNSIGNED_SHORT, nullptr,
                                GLsizei(list.figures[k].size()));
        ++calls;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return calls;
}

}  // namespace app
