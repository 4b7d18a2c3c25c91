#pragma once
// The 32 named layers and which pairs of them interact (all do until told otherwise).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/physics/physics_types.h"

namespace eng {

class LayerMatrix {
  public:
    LayerMatrix();

    // Names from the project settings (index = layer; "" leaves a layer unnamed) and the
    // pairs that do not interact. Returns an empty string, or why the settings are wrong;
    // on error the matrix is left as it was.
    std::string Configure(const std::vector<std::string>& names,
                          const std::vector<std::pair<std::string, std::string>>& noInteraction);

    const std::string& Name(int layer) const;
    void SetName(int layer, std::string name);
    // The layer of that name, or -1. Empty names never match.
    int Find(std::string_view name) const;

    bool Interacts(int a, int b) const;
    void SetInteracts(int a, int b, bool interacts);  // symmetric
    // Bit j is set when the layer interacts with layer j.
    uint32_t InteractionMask(int layer) const;

  private:
    std::array<std::string, kLayerCount> names_;
    std::array<uint32_t, kLayerCount> rows_;
};

}  // namespace eng
