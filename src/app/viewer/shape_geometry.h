#pragma once
// The vertices and triangles of the unit shapes (see draw_list.h), centred on the origin.
#include <cstdint>
#include <vector>

#include "app/viewer/draw_list.h"

namespace app {

struct ShapeVertex {
    float pos[3];
    float normal[3];
};

void ShapeGeometry(ShapeKind kind, std::vector<ShapeVertex>& vertices, std::vector<uint16_t>& indices);

}  // namespace app
