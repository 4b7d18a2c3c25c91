#pragma once
// A prepared set of short effects played together: camera shakes, particle effects, sounds and
// scale punches, each after its own delay.
//
// Rules:
// - PlayFeedbacks() starts the set from the beginning; feedbacks with no delay fire within the
//   call, the rest on the first frame their delay has passed. Time runs from the next frame on,
//   in game time (real time with useUnscaledTime).
// - Camera shake: a shake of `amplitude` units over `duration` through the camera brain (on
//   top of the live virtual camera); nothing without a brain.
// - Particle: plays `particle`. Sound: plays `sound` at the player's position.
// - Scale punch: the target's scale (the player's own object when `target` is empty) swells by
//   `punch` (relative, per axis) and settles back over `duration`, following sin(pi t). The
//   punch scales whatever the scale is, so code that changes the scale meanwhile keeps its
//   change; left alone, the target ends on exactly the scale it started with.
// - isPlaying() holds from the play until the last feedback has finished.
// - StopFeedbacks() ends everything at once: punched scales go back, shakes stop, particles it
//   played stop. Going inactive or disabled stops the set too.
#include <vector>

#include "platform/core/reflect.h"
#include "platform/presentation/particle_effect.h"
#include "platform/presentation/sound_clip.h"

namespace eng {

enum class FeedbackKind { CameraShake, Particle, Sound, ScalePunch };

struct Feedback {
    FeedbackKind kind = FeedbackKind::ScalePunch;
    float delay = 0;         // seconds after PlayFeedbacks
    float duration = 0.2f;   // shake and punch
    float amplitude = 0.2f;  // shake, units
    float frequency = 15;    // shake, new values per second
    Ref<ParticleEffect> particle;
    SoundClip sound;
    float volume = 1;
    EntityRef target;  // punch; empty: the player's own object
    Vec3 punch{0.2f};  // punch: relative growth at the peak

    static void Describe(TypeBuilder<Feedback>& t);
};

class FeedbackPlayer : public Component {
  public:
    std::vector<Feedback> feedbacks;
    bool useUnscaledTime = false;
    bool playOnEnable = false;

    static void Describe(TypeBuilder<FeedbackPlayer>& t);

    void PlayFeedbacks();
    void StopFeedbacks();
    bool isPlaying() const { return playing_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

  private:
    // Run state of one feedback, parallel to `feedbacks`.
    struct Run {
        bool fired = false;
        bool done = false;
        int shakeId = 0;
        EntityRef punched;
        Vec3 base{1};     // the scale without the punch
        Vec3 written{1};  // the scale this run wrote last
        Vec3 factor{1};   // the punch factor written last
    };

    void Fire(size_t i);
    void StepPunch(size_t i, float local);
    void EndPunch(Run& run);
    void Advance(float dt);

    std::vector<Run> runs_;
    float elapsed_ = 0;
    bool playing_ = false;
    uint64_t playFrame_ = 0;
};

}  // namespace eng

ENG_ENUM(eng::FeedbackKind, {{"CameraShake", 0}, {"Particle", 1}, {"Sound", 2}, {"ScalePunch", 3}});
