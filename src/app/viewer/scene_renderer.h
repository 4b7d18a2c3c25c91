#pragma once
// Draws the 3D scene through the main camera in one pass sorted by material: the world is read
// into a draw list first (scene_collector.h), then each list goes to the GPU in one instanced
// call: opaque shapes, figures, see-through shapes (shadows, volumes), debug lines. No GL state
// is read back, so the frame never waits for the GPU.
#include <cstdint>
#include <memory>
#include <string>

#include "app/viewer/draw_list.h"
#include "app/viewer/figure_pass.h"
#include "app/viewer/line_pass.h"
#include "app/viewer/scene_collector.h"
#include "app/viewer/shape_pass.h"
#include "platform/base/types.h"
#include "platform/presentation/figure_clips.h"

namespace eng {
class World;
}  // namespace eng

namespace app {

class FrameScan;

struct SceneDrawOptions {
    bool triggerVolumes = false;  // trigger colliders as see-through boxes
    bool debugShapes = false;     // the game's debug lines, spheres and boxes
    eng::Vec3 shakeOffset{0};     // the view moved along the camera's axes (units)
    eng::Vec3 shakeDegrees{0};    // and turned (pitch, yaw, roll)
};

// What one frame drew, for the overlay and the frame-rate report.
struct SceneDrawStats {
    size_t instances = 0;
    size_t figures = 0;
    size_t drawCalls = 0;
};

class SceneRenderer {
  public:
    SceneRenderer() = default;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Needs a current GL 3.3 / WebGL 2 context and the figures file (content/figures.json);
    // false with a message.
    bool Init(const std::string& figuresFile, std::string& error);
    // Clears to the camera's background and draws the scene into the current viewport.
    // `scan`: this frame's scan of the world.
    void Draw(const eng::World& world, const FrameScan& scan, eng::Vec2 screen,
              const SceneDrawOptions& options);
    const SceneDrawStats& stats() const { return stats_; }

  private:
    eng::FigureClips clips_;
    ShapePass shapes_;
    FigurePass figures_;
    LinePass lines_;
    std::unique_ptr<SceneCollector> collector_;
    DrawList list_;
    SceneDrawStats stats_;
};

}  // namespace app
