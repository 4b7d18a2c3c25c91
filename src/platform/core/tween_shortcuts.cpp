/*
 * Builds tweens on a transform by giving its world's tween system a getter and a setter that hold
 * the transform's address, then tying the handle to the owning entity. Overloads taking a single
 * scale or Euler degrees convert their argument and forward. Punches use a custom driver instead,
 * which samples the start value once and writes that value plus an offset shaped by PunchWave.
 */
#include "platform/core/tween_shortcuts.h"

#include <cmath>

#include "platform/base/portable_math.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace eng {

namespace {

TweenSystem& TweensOf(Transform& t) {
    return t.entity().world().tweens();
}

class PunchDriver final : public detail::TweenDriver {
  public:
    PunchDriver(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, int vibrato,
                float elasticity)
        : get_(std::move(get)),
          set_(std::move(set)),
          punch_(punch),
          vibrato_(vibrato),
          elasticity_(elasticity) {}
    // Sampled when the driver begins, not when it is built, so the punch swings around the value
    // the transform has at that moment.
    void Begin() override { start_ = get_(); }
    void Apply(float eased, bool atEnd) override {
        // The end writes the sampled start itself, so neither rounding nor the ease can leave a
        // remainder.
        set_(atEnd ? start_ : start_ + punch_ * PunchWave(eased, vibrato_, elasticity_));
    }

  private:
    std::function<Vec3()> get_;
    std::function<void(Vec3)> set_;
    Vec3 punch_;
    int vibrato_;
    float elasticity_;
    Vec3 start_{0};
};

TweenHandle Bound(Transform& t, TweenHandle h) {
    return h.SetTarget(t.entity().ref());
}

}  // namespace

// Half sine waves, one per swing, under a line falling from 1 to 0. With vibrato 2 and elasticity
// 0.5, f = 0.25 gives 1 * 0.75 = 0.75 and f = 0.75 gives -1 * 0.5 * 0.25 = -0.125.
float PunchWave(float f, int vibrato, float elasticity) {
    // Written as a negation so that NaN also yields 0; an ease that overshoots 0..1 gives no
    // offset either.
    if (!(f > 0) || f >= 1) return 0;
    int swings = vibrato < 1 ? 1 : vibrato;
    float s = Sin(kPi * static_cast<float>(swings) * f);
    // Elasticity scales the backward swings alone; at 0 the value rests at the start during them.
    if (s < 0) s *= elasticity < 0 ? 0 : (elasticity > 1 ? 1 : elasticity);
    return s * (1 - f);
}

TweenHandle TweenScale(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return Bound(t, TweensOf(t).To([p] { return p->localScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, end,
                                   duration));
}

TweenHandle TweenScale(Transform& t, float end, float duration) {
    return TweenScale(t, Vec3(end), duration);
}

TweenHandle TweenLocalPosition(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return Bound(t, TweensOf(t).To([p] { return p->localPosition(); },
                                   [p](Vec3 v) { p->SetLocalPosition(v); }, end, duration));
}

TweenHandle TweenPosition(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return Bound(
        t, TweensOf(t).To([p] { return p->position(); }, [p](Vec3 v) { p->SetPosition(v); }, end, duration));
}

TweenHandle TweenRotation(Transform& t, Quat end, float duration) {
    Transform* p = &t;
    return Bound(
        t, TweensOf(t).To([p] { return p->rotation(); }, [p](Quat q) { p->SetRotation(q); }, end, duration));
}

TweenHandle TweenRotation(Transform& t, Vec3 eulerDegrees, float duration) {
    return TweenRotation(t, QuatFromEuler(eulerDegrees), duration);
}

TweenHandle TweenLocalRotation(Transform& t, Quat end, float duration) {
    Transform* p = &t;
    return Bound(t, TweensOf(t).To([p] { return p->localRotation(); },
                                   [p](Quat q) { p->SetLocalRotation(q); }, end, duration));
}

TweenHandle TweenLocalRotation(Transform& t, Vec3 eulerDegrees, float duration) {
    return TweenLocalRotation(t, QuatFromEuler(eulerDegrees), duration);
}

TweenHandle PunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    auto driver = std::make_unique<PunchDriver>(
        [p] { return p->localScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, punch, vibrato, elasticity);
    return Bound(t, TweensOf(t).Custom(std::move(driver), duration).SetEase(Ease::Linear));
}

TweenHandle PunchLocalPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    auto driver =
        std::make_unique<PunchDriver>([p] { return p->localPosition(); },
                                      [p](Vec3 v) { p->SetLocalPosition(v); }, punch, vibrato, elasticity);
    return Bound(t, TweensOf(t).Custom(std::move(driver), duration).SetEase(Ease::Linear));
}

}  // namespace eng
