/*
 * Turns recent explosion and impact effects into fading kicks, and sweeping strikes into a steady
 * rumble. Update gathers both and stores the world's time; Strength, Offset and Degrees compute
 * from that, so they agree with each other until the next Update.
 */
#include "app/viewer/shake.h"

#include <algorithm>
#include <string_view>

#include "app/screen/frame_scan.h"
#include "platform/base/smooth_noise.h"
#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/presentation/effects_log.h"

namespace app {
namespace {
constexpr double kKickSeconds = 0.6;  // how long a kick takes to die away
constexpr float kShakeRate = 18;      // noise values per second
}  // namespace

void ViewShake::Update(const eng::World& world, const FrameScan& scan) {
    now_ = world.time().time;
    const eng::Camera* camera = scan.camera();
    eng::Vec3 eye = camera ? camera->pose().position : eng::Vec3(0);
    for (const eng::EffectEvent& e : eng::EffectsLog::Since(seen_)) {
        // Moved on before the filters, so events that are skipped are not read again.
        seen_ = e.sequence;
        if (e.kind != eng::EffectEventKind::ParticlePlay) continue;
        std::string_view name = e.name;
        float strength = name.find("explosion") != std::string_view::npos ? 1.0f
                         : name.find("impact") != std::string_view::npos  ? 0.8f
                                                                          : 0.0f;
        if (strength <= 0) continue;
        // Far blasts shake less.
        strength /= 1 + glm::distance(eye, e.position) / 25.0f;
        // Distance is taken once, when the kick is recorded: an explosion 25 units away counts
        // 0.5, an impact at 50 units about 0.27.
        kicks_.push_back({e.time, strength});
    }
    // Kicks from a scene that has ended (its clock was ahead) or long over are dropped.
    std::erase_if(kicks_,
                  [&](const Kick& k) { return k.time > now_ + 1e-6 || now_ - k.time > kKickSeconds; });
    rumble_ = scan.sweeping() ? 0.3f : 0.0f;
}

float ViewShake::Strength() const {
    float s = rumble_;
    for (const Kick& k : kicks_) {
        // Falls from 1 to 0 over kKickSeconds and is squared below, so a kick fades fast at first:
        // after 0.3 s a quarter is left.
        float left = float(1 - (now_ - k.time) / kKickSeconds);
        s += k.strength * std::max(0.0f, left) * std::max(0.0f, left);
    }
    // Kicks and rumble add up, so the sum is capped.
    return std::min(s, 1.0f);
}

eng::Vec3 ViewShake::Offset() const {
    return eng::SmoothNoise3(11, float(now_) * kShakeRate) * (0.35f * Strength());
}

eng::Vec3 ViewShake::Degrees() const {
    return eng::SmoothNoise3(12, float(now_) * kShakeRate) * eng::Vec3(2.0f, 2.0f, 1.5f) * Strength();
}

}  // namespace app
