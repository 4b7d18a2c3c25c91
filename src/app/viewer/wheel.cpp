#include "app/viewer/wheel.h"

#include <algorithm>
#include <cmath>

namespace app {

void WheelGlide::Notch(float notches) {
    if (notches == 0) return;
    float sign = notches > 0 ? 1.0f : -1.0f;
    if (sign != sign_) left_ = 0;  // turning back stops the glide at once
    sign_ = sign;
    left_ = std::min(left_ + kSecondsPerNotch * std::fabs(notches), kMaxSeconds);
}

float WheelGlide::Take(double dt) {
    if (left_ <= 0) return 0;
    left_ -= dt;
    return 0.1f * sign_;  // the wheel axis of one notch
}

}  // namespace app
