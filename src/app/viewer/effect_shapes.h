#pragma once
// What effects and debug drawing add to a frame: particle effects as bursts of balls flying
// apart, and the game's debug lines, spheres and boxes as lines.
#include "app/viewer/draw_list.h"

namespace eng {
class World;
}

namespace app {

class FrameScan;

void CollectBursts(const FrameScan& scan, DrawList& list);
void CollectDebugShapes(DrawList& list);

}  // namespace app
