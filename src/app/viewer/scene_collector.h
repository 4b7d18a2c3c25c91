#pragma once
// Walks the world and fills a frame's draw list: mesh renderers as shapes, character skins as
// posed figures (the guns squad members hold are drawn in their hands, not on their own),
// colliders of objects that have nothing else to show, trigger volumes on request, the building
// being placed in its fits / does-not-fit colour, soft shadows under what moves, then effects.
// Only reads the world (the shadows ask the physics where the ground lies below a point).
#include "app/viewer/draw_list.h"
#include "app/viewer/figure_look.h"
#include "platform/core/field_traits.h"

namespace eng {
class World;
class Entity;
class FigureClips;
}  // namespace eng

namespace app {

struct SceneDrawOptions;
class FrameScan;

class SceneCollector {
  public:
    explicit SceneCollector(const eng::FigureClips& clips) : figures_(clips) {}
    void Collect(const eng::World& world, const FrameScan& scan, const SceneDrawOptions& options,
                 DrawList& list);

  private:
    void CollectEntity(const eng::Entity& e, bool drawnAbove, bool& drawnHere);
    void CollectColliders(const eng::Entity& e, bool standIn);
    // A dark ellipse lying on the ground at that point.
    void AddShadow(eng::Vec3 ground, float acrossX, float acrossZ);
    // The shadow of a moving object's shape, on the ground below it.
    void ShadowUnder(const eng::Entity& e, const eng::Mat4& model, eng::Vec3 size);

    FigureLook figures_;
    DrawList* list_ = nullptr;
    const eng::World* world_ = nullptr;
    const eng::Entity* preview_ = nullptr;  // the building being placed
    bool previewBlocked_ = false, inPreview_ = false, showVolumes_ = false;
    int groundLayer_ = -1;
    eng::LayerMask groundMask_;
};

}  // namespace app
