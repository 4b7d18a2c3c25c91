/*
 * Keeps a name and a row of bits for each layer, where bit b of row a says whether layers a and b
 * interact. Changes go into both rows of a pair, so the matrix stays symmetric and either order of
 * arguments gives the same answer. Configuration from names is all or nothing.
 */
#include "platform/physics/layer_matrix.h"

#include "platform/base/assert.h"

namespace eng {

namespace {
bool ValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}
}  // namespace

LayerMatrix::LayerMatrix() {
    rows_.fill(kAllLayers);
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[5] = "UI";
}

std::string LayerMatrix::Configure(const std::vector<std::string>& names,
                                   const std::vector<std::pair<std::string, std::string>>& noInteraction) {
    if (names.size() > static_cast<size_t>(kLayerCount)) {
        return "layers: " + std::to_string(names.size()) + " names given, at most " +
               std::to_string(kLayerCount) + " allowed";
    }
    // Built aside and moved in at the end, so an error return leaves the current matrix untouched.
    LayerMatrix next;
    // Drops the built-in names: after configuring only "A" and "B", a rule naming "UI" is an
    // unknown layer.
    next.names_.fill(std::string());
    for (size_t i = 0; i < names.size(); ++i) {
        // Only earlier entries are in next so far, so a match is a real duplicate. Empty names may
        // repeat; they leave a layer unnamed but keep the numbering.
        if (!names[i].empty() && next.Find(names[i]) >= 0) {
            return "layers: the name \"" + names[i] + "\" is used twice";
        }
        next.names_[i] = names[i];
    }
    for (const auto& [first, second] : noInteraction) {
        int a = next.Find(first);
        int b = next.Find(second);
        if (a < 0) return "noInteraction: unknown layer \"" + first + "\"";
        if (b < 0) return "noInteraction: unknown layer \"" + second + "\"";
        next.SetInteracts(a, b, false);
    }
    *this = std::move(next);
    return {};
}

const std::string& LayerMatrix::Name(int layer) const {
    ENG_ASSERT(ValidLayer(layer), "layer out of range");
    return names_[layer];
}

void LayerMatrix::SetName(int layer, std::string name) {
    ENG_ASSERT(ValidLayer(layer), "layer out of range");
    names_[layer] = std::move(name);
}

int LayerMatrix::Find(std::string_view name) const {
    // Unnamed layers hold empty strings, so without this an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i) {
        if (names_[i] == name) return i;
    }
    return -1;
}

bool LayerMatrix::Interacts(int a, int b) const {
    ENG_ASSERT(ValidLayer(a) && ValidLayer(b), "layer out of range");
    return (rows_[a] >> b) & 1u;
}

void LayerMatrix::SetInteracts(int a, int b, bool interacts) {
    ENG_ASSERT(ValidLayer(a) && ValidLayer(b), "layer out of range");
    // Turning off 1 and 3 clears bit 3 in row 1 and bit 1 in row 3. With a equal to b, both lines
    // touch the same bit, which does no harm.
    if (interacts) {
        rows_[a] |= 1u << b;
        rows_[b] |= 1u << a;
    } else {
        rows_[a] &= ~(1u << b);
        rows_[b] &= ~(1u << a);
    }
}

uint32_t LayerMatrix::InteractionMask(int layer) const {
    ENG_ASSERT(ValidLayer(layer), "layer out of range");
    return rows_[layer];
}

}  // namespace eng
