#pragma once
// A figure's mesh, built from its skeleton's parts: boxes that each move with one joint, and
// for people the five guns (told apart by shape) in the right hand, of which the instance shows
// one. Vertices stay in their joint's frame: the vertex shader places them by the joint's matrix.
#include <cstdint>
#include <vector>

#include "platform/presentation/figure_clips.h"

namespace app {

struct FigureVertex {
    float pos[3];
    float normal[3];
    float paint[4];  // rgb; alpha 1 where the figure's own colour multiplies it
    float joint;     // the joint it moves with
    float group;     // 0 always shown; k shown only while the instance holds gun kind k - 1
};

struct FigureGeometry {
    std::vector<FigureVertex> vertices;
    std::vector<uint16_t> indices;
};

// The skeleton's parts, and with `guns` the five guns on its joint "handR".
void BuildFigureGeometry(const eng::FigureClips& clips, const eng::FigureSkeleton& skeleton, bool guns,
                         FigureGeometry& out);

}  // namespace app
