#pragma once
// Keyframed curve: a function of time shaped by keys. Between two keys it follows a cubic Hermite
// using the keys' tangents; before the first and after the last key it holds their values.
#include <optional>
#include <vector>

namespace eng {

struct CurveKey {
    float time = 0;
    float value = 0;
    float inTangent = 0;   // slope (value per time) arriving at the key
    float outTangent = 0;  // slope leaving the key
};

// A key as written by hand or in a scene: a missing tangent is derived from the neighbours.
struct CurveKeySpec {
    CurveKeySpec(float t, float v, std::optional<float> in = std::nullopt,
                 std::optional<float> out = std::nullopt)
        : time(t), value(v), inTangent(in), outTangent(out) {}

    float time;
    float value;
    std::optional<float> inTangent;
    std::optional<float> outTangent;
};

class Curve {
  public:
    Curve() = default;
    // Keys are sorted by time (keys with equal times keep their order).
    explicit Curve(std::vector<CurveKey> keys);
    // Missing tangents get the slope between the key's neighbours; an end key the slope to its one
    // neighbour; a lone key 0.
    static Curve FromKeys(std::vector<CurveKeySpec> keys);
    // A straight line through two points, held outside them.
    static Curve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // 0 without keys; the key's value with one.
    float Evaluate(float time) const;

    void AddKey(CurveKey key);  // keeps the keys sorted
    const std::vector<CurveKey>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

  private:
    std::vector<CurveKey> keys_;
};

}  // namespace eng
