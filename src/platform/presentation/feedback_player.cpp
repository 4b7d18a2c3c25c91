/*
 * Plays a list of timed steps against one clock, elapsed_. PlayFeedbacks resets a Run for each
 * Feedback, matched by index, and Advance then fires the steps whose delay has passed and follows
 * them until they are done. Shakes are handed to the CameraBrain and remembered by id, while
 * punches are worked out here by rewriting the target's scale each frame. A punch therefore has to
 * end through EndPunch, which takes its factor out of the scale again.
 */
#include "platform/presentation/feedback_player.h"

#include <cmath>

#include "platform/base/mathx.h"
#include "platform/base/portable_math.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"
#include "platform/presentation/camera_brain.h"

namespace eng {

void Feedback::Describe(TypeBuilder<Feedback>& t) {
    t.Field("kind", &Feedback::kind)
        .Doc("what this step does: CameraShake, Particle, Sound or ScalePunch")
        .Field("delay", &Feedback::delay, AtLeast(0))
        .Doc("seconds after the player starts before this step fires")
        .Field("duration", &Feedback::duration, AtLeast(0))
        .Doc("length of a shake or punch, in seconds")
        .Field("amplitude", &Feedback::amplitude)
        .Doc("size of a camera shake, in units")
        .Field("frequency", &Feedback::frequency, AtLeast(0))
        .Doc("camera shake: new values per second")
        .Field("particle", &Feedback::particle)
        .Doc("effect played by a Particle step")
        .Field("sound", &Feedback::sound)
        .Doc("clip played by a Sound step")
        .Field("volume", &Feedback::volume, Between(0, 1))
        .Doc("loudness of a Sound step, 0 to 1")
        .Field("target", &Feedback::target)
        .Doc("object a punch scales; empty: the player's own object")
        .Field("punch", &Feedback::punch)
        .Doc("peak scale change of a punch per axis (0.2 is 20% larger)");
}

void FeedbackPlayer::Describe(TypeBuilder<FeedbackPlayer>& t) {
    t.Field("feedbacks", &FeedbackPlayer::feedbacks)
        .Doc("the steps played, each after its own delay")
        .Field("useUnscaledTime", &FeedbackPlayer::useUnscaledTime)
        .Doc("true: steps run in real time, also while the game is paused")
        .Field("playOnEnable", &FeedbackPlayer::playOnEnable)
        .Doc("plays the steps each time the object is enabled")
        .Property("isPlaying", &FeedbackPlayer::isPlaying)
        .Doc("true while a step is still waiting or running")
        .Method("PlayFeedbacks", &FeedbackPlayer::PlayFeedbacks)
        .Doc("plays every step from the start")
        .Method("StopFeedbacks", &FeedbackPlayer::StopFeedbacks)
        .Doc("stops the steps where they are");
}

void FeedbackPlayer::PlayFeedbacks() {
    if (!IsLive()) return;
    CameraBrain* brain = world().system<CameraBrain>();
    runs_.resize(feedbacks.size());
    for (Run& run : runs_) {
        // A punch still running keeps its base, so replaying does not ratchet the scale up.
        if (run.shakeId && brain) brain->StopShake(run.shakeId);
        // Clearing fired and done makes the step wait for its delay again.
        run.shakeId = 0;
        run.fired = false;
        run.done = false;
    }
    elapsed_ = 0;
    playing_ = true;
    playFrame_ = world().time().frameCount;
    // Steps without a delay fire inside this call. playFrame_ then keeps OnFrame from adding this
    // frame's time on top.
    Advance(0);
}

void FeedbackPlayer::Fire(size_t i) {
    const Feedback& f = feedbacks[i];
    Run& run = runs_[i];
    run.fired = true;
    // Done is the default for steps that need no following; a shake with a duration and a punch
    // with a target take it back below.
    run.done = true;
    switch (f.kind) {
        case FeedbackKind::CameraShake:
            if (auto* brain = world().system<CameraBrain>()) {
                // The id is kept so that a replay or StopFeedbacks can end this shake without
                // touching others.
                run.shakeId = brain->AddShake(f.amplitude, f.duration, f.frequency);
                run.done = f.duration <= 0;
            }
            break;
        case FeedbackKind::Particle:
            if (ParticleEffect* p = f.particle.Get()) p->Play();
            break;
        case FeedbackKind::Sound:
            PlaySoundAt(world(), f.sound, transform().position(), f.volume);
            break;
        case FeedbackKind::ScalePunch: {
            // A target that was set and is gone punches nothing (not the player itself).
            Entity* target = f.target.id() ? f.target.Get() : &entity();
            if (!target) break;
            // A replay on the same target keeps its base. For a new target, the old one first gets
            // its scale back.
            if (run.punched.Get() != target) {
                EndPunch(run);
                run.punched = target;
                // With written equal to the current scale and a factor of 1, the first StepPunch
                // sees no outside change.
                run.base = run.written = target->transform().localScale();
                run.factor = Vec3(1);
            }
            run.done = false;
            break;
        }
    }
}

void FeedbackPlayer::StepPunch(size_t i, float local) {
    const Feedback& f = feedbacks[i];
    Run& run = runs_[i];
    Entity* target = run.punched.Get();
    if (!target) {
        run.done = true;
        return;
    }
    // Ending on a zero duration also keeps it out of the division below.
    if (f.duration <= 0 || local >= f.duration) {
        EndPunch(run);
        run.done = true;
        return;
    }
    Transform& tr = target->transform();
    Vec3 now = tr.localScale();
    // Dividing by the last factor recovers the unpunched scale: if 1.2 was written with factor 1.2
    // and other code then sets 2.4, the new base is 2.
    if (now != run.written) run.base = now / run.factor;  // someone else changed the scale: keep it
    // Half a sine wave, so the scale leaves and returns to its base smoothly: a punch of 0.2 over
    // 0.4 s peaks at factor 1.2 after 0.2 s.
    Vec3 factor = Vec3(1) + f.punch * Sin(kPi * local / f.duration);
    // The floor also keeps the factor from being zero where it is divided by.
    factor = glm::max(factor, Vec3(1e-3f));  // a punch below -100% would flatten the object
    run.factor = factor;
    run.written = run.base * factor;
    tr.SetLocalScale(run.written);
}

// Does nothing for a run without a punched target, so it can be called on a run of any kind, and
// twice.
void FeedbackPlayer::EndPunch(Run& run) {
    Entity* target = run.punched.Get();
    run.punched = {};
    if (!target) return;
    Transform& tr = target->transform();
    Vec3 now = tr.localScale();
    // An untouched scale gets its exact base back, free of rounding; one changed by other code
    // keeps that change and loses just the punch.
    tr.SetLocalScale(now == run.written ? run.base : now / run.factor);
    run.factor = Vec3(1);
}

void FeedbackPlayer::Advance(float dt) {
    elapsed_ += dt;
    bool pending = false;
    // Both sizes are checked because feedbacks is public and may change length after the play
    // began.
    for (size_t i = 0; i < feedbacks.size() && i < runs_.size(); ++i) {
        const Feedback& f = feedbacks[i];
        Run& run = runs_[i];
        if (!run.fired && elapsed_ >= f.delay) Fire(i);
        if (run.fired && !run.done) {
            // Local time counts from the delay, not from the frame that fired the step: with a
            // delay of 0.5 reached at 0.52, a punch starts 0.02 s in.
            float local = elapsed_ - f.delay;
            if (f.kind == FeedbackKind::ScalePunch)
                StepPunch(i, local);
            else if (local >= f.duration)
                run.done = true;
        }
        // A step still waiting for its delay is not done either, so the player keeps running
        // through gaps between steps.
        if (!run.done) pending = true;
    }
    playing_ = pending;
}

void FeedbackPlayer::StopFeedbacks() {
    CameraBrain* brain = world().system<CameraBrain>();
    for (size_t i = 0; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        EndPunch(run);
        if (run.shakeId && brain) brain->StopShake(run.shakeId);
        run.shakeId = 0;
        // Just the effects this player has started are stopped, and the index is checked in case
        // the list has shrunk. A Sound step that has fired is not stopped here.
        if (run.fired && i < feedbacks.size() && feedbacks[i].kind == FeedbackKind::Particle)
            if (ParticleEffect* p = feedbacks[i].particle.Get()) p->Stop();
        run.fired = false;
        run.done = true;
    }
    playing_ = false;
}

void FeedbackPlayer::OnEnable() {
    if (playOnEnable) PlayFeedbacks();
}

// Stopping gives a target caught in the middle of a punch its scale back.
void FeedbackPlayer::OnDisable() {
    StopFeedbacks();
}

void FeedbackPlayer::OnFrame() {
    if (!playing_) return;
    const Time& time = world().time();
    if (time.frameCount == playFrame_) return;  // time counts from the frame after the play
    Advance(useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime);
}

}  // namespace eng
