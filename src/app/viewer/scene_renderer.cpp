/*
 * Loads the figure clips, sets up the passes and draws the scene. Draw has the collector fill
 * list_, uploads the shapes once, then draws what is opaque before what is blended. Init must have
 * succeeded before Draw, which uses the collector made at its end.
 */
#include "app/viewer/scene_renderer.h"

#include <fstream>
#include <sstream>

#include "app/screen/frame_scan.h"
#include "platform/base/mathx.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"

namespace app {

bool SceneRenderer::Init(const std::string& figuresFile, std::string& error) {
    std::ifstream in(figuresFile, std::ios::binary);
    if (!in) {
        error = figuresFile + ": cannot read the figures file";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Loaded first, since the figure pass and the collector are both given the clips.
    if (!clips_.Load(text.str(), figuresFile, error)) return false;
    if (!shapes_.Init(error) || !figures_.Init(clips_, error) || !lines_.Init(error)) return false;
    collector_ = std::make_unique<SceneCollector>(clips_);
    return true;
}

void SceneRenderer::Draw(const eng::World& world, const FrameScan& scan, eng::Vec2 screen,
                         const SceneDrawOptions& options) {
    stats_ = {};
    const eng::Camera* camera = scan.camera();
    eng::Color bg = camera ? camera->backgroundColor : eng::Color{0.1f, 0.1f, 0.12f, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the screen is just cleared and the counts stay zero.
    if (!camera) return;

    collector_->Collect(world, scan, options, list_);
    eng::CameraPose pose = camera->pose();
    // Moved before it is turned, so the offset runs along the axes of the unshaken camera.
    pose.position += pose.rotation * options.shakeOffset;
    pose.rotation = pose.rotation * eng::QuatFromEuler(options.shakeDegrees);
    SceneLight light;
    light.viewProj = eng::ProjectionMatrix(camera->lens(), screen) * eng::ViewMatrix(pose, camera->lens());
    light.camera = pose.position;
    // Fog in the background's colour lets distant shapes fade into it.
    light.fog = {bg.r, bg.g, bg.b, 0.004f};

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    shapes_.Upload(list_);
    stats_.drawCalls += shapes_.Draw(list_, light, false);
    stats_.drawCalls += figures_.Draw(list_, light);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended shapes are tested against depth but do not write it, so one cannot hide another
    // drawn after it.
    glDepthMask(GL_FALSE);
    stats_.drawCalls += shapes_.Draw(list_, light, true);
    stats_.drawCalls += lines_.Draw(list_, light.viewProj);

    // Must be on again for the next frame: glClear leaves the depth buffer alone while depth
    // writes are off.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glUseProgram(0);
    for (int k = 0; k < kShapeKinds; ++k)
        stats_.instances += list_.opaque[k].size() + list_.transparent[k].size();
    for (int k = 0; k < kFigureMeshes; ++k) stats_.figures += list_.figures[k].size();
    // Figures count as instances too: 10 shapes and 3 figures give 13.
    stats_.instances += stats_.figures;
}

}  // namespace app
