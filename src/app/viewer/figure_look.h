#pragma once
// How a character's skin looks as a figure this frame: the mesh (a person, or a titan's bulk),
// its colour, the gun in its hand, a hit's flash, and its pose, from its animator's state and
// clip time (cross-fades included) plus a recoil after a shot and a flinch on a hit. Squad
// members at the finish cheer once no enemy is left; hostages hold up their hands; sandbox units
// walk as fast as their "WalkSpeed" says. Reads the world, changes nothing.
#include <vector>

#include "app/viewer/draw_list.h"
#include "platform/presentation/figure_clips.h"

class SkinnedMeshRenderer;
namespace eng {
class World;
class Entity;
}  // namespace eng

namespace app {

class FigureLook {
  public:
    explicit FigureLook(const eng::FigureClips& clips)
        : clips_(clips), person_(clips.FindSkeleton("person")), brute_(clips.FindSkeleton("brute")) {}

    // Per frame, before the figures: what the whole scene says (the run won).
    void BeginFrame(const eng::World& world);
    // Adds the figure of that skin, standing in the skin's frame and posed by its character's
    // animator, to the list; false when the figures file lacks its skeleton.
    bool Add(const SkinnedMeshRenderer& skin, DrawList& list);

  private:
    const eng::FigureClips& clips_;
    const eng::FigureSkeleton *person_, *brute_;
    eng::FigurePose pose_;
    std::vector<eng::Mat4> frames_;
    float time_ = 0;
    bool won_ = false;
};

}  // namespace app
