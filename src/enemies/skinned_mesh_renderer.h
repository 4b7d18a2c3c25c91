#pragma once
// The recolourable skin of a character: the colour of each of its materials. The engine draws
// no meshes headless, so the colours are all there is to it; the viewer tints with them.
#include <vector>

#include "platform/core/reflect.h"

class SkinnedMeshRenderer : public eng::Component {
  public:
    // One colour per material, in material order.
    std::vector<eng::Color> materials{eng::Color{}};

    static void Describe(eng::TypeBuilder<SkinnedMeshRenderer>& t);
};
