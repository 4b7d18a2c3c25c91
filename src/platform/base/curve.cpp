/*
 * Builds sorted key lists and evaluates them as piecewise cubics. The constructor, FromKeys and
 * AddKey all leave the keys ordered by time, which the binary search in Evaluate relies on.
 */
#include "platform/base/curve.h"

#include <algorithm>
#include <utility>

namespace eng {

namespace {

bool EarlierKey(const CurveKey& a, const CurveKey& b) {
    return a.time < b.time;
}

// Keys at the same time give a flat slope instead of a division by zero.
float Slope(const CurveKeySpec& a, const CurveKeySpec& b) {
    float dt = b.time - a.time;
    return dt > 0 ? (b.value - a.value) / dt : 0.0f;
}

}  // namespace

Curve::Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

Curve Curve::FromKeys(std::vector<CurveKeySpec> specs) {
    std::stable_sort(specs.begin(), specs.end(),
                     [](const CurveKeySpec& a, const CurveKeySpec& b) { return a.time < b.time; });
    std::vector<CurveKey> keys;
    keys.reserve(specs.size());
    const size_t n = specs.size();
    for (size_t i = 0; i < n; ++i) {
        float automatic = 0.0f;
        if (n > 1) {
            // At either end the missing neighbour is replaced by the key itself. Keys (0,0),
            // (1,2), (3,3) get the slopes 2, 1 and 0.5.
            const CurveKeySpec& before = specs[i == 0 ? 0 : i - 1];
            const CurveKeySpec& after = specs[i + 1 == n ? n - 1 : i + 1];
            automatic = Slope(before, after);
        }
        const CurveKeySpec& s = specs[i];
        keys.push_back({s.time, s.value, s.inTangent.value_or(automatic), s.outTangent.value_or(automatic)});
    }
    // The specs are sorted already, so the keys are moved in without the constructor's second
    // sort.
    Curve curve;
    curve.keys_ = std::move(keys);
    return curve;
}

Curve Curve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    float dt = timeEnd - timeStart;
    float slope = dt != 0 ? (valueEnd - valueStart) / dt : 0.0f;
    // The end points may come in reverse order: the constructor sorts them, and the slope is the
    // same either way.
    return Curve({{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}});
}

float Curve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (!(time > keys_.front().time)) return keys_.front().value;  // NaN included
    // With a single key, this test or the one above always returns, so the search below has at
    // least two keys and a time strictly between the first and last.
    if (time >= keys_.back().time) return keys_.back().value;
    // First key after `time`; the one before it starts the segment, so the segment has length > 0.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const CurveKey& k) { return t < k.time; });
    const CurveKey& k1 = *next;
    const CurveKey& k0 = *(next - 1);
    float dt = k1.time - k0.time;
    float s = (time - k0.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. For
    // Linear(0, 0, 2, 4) at time 0.5, s is 0.25 and the terms are 0 + 0.5625 + 0.625 - 0.1875 = 1.
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

void Curve::AddKey(CurveKey key) {
    // The new key goes after existing ones of equal time, as the stable sort would place it.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierKey);
    keys_.insert(at, key);
}

}  // namespace eng
