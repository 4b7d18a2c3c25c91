/*
 * Plays named animation states with cross-fades and drives them from parameters set by game code.
 * The setters store values in a list keyed by a hash of the name, and each late frame advances
 * clip times, finishes a running fade, follows the exit state of an ended clip, then uses up a set
 * trigger. A trigger is tied to a state by name alone: its id is the same hash as the state's
 * name. Current and next state are indices into an editable state list, so they are checked again
 * before each step and in the queries.
 */
#include "platform/presentation/animator.h"

#include "platform/base/log.h"
#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

namespace eng {

namespace {

// The name queries return references, so "no state" needs a string that outlives the call; a
// temporary would dangle.
const std::string kNoName;

// The article is part of the text because it completes the mismatch warning, as in "is a float,
// not a trigger".
const char* KindName(AnimatorParameterKind kind) {
    switch (kind) {
        case AnimatorParameterKind::Float:
            return "a float";
        case AnimatorParameterKind::Int:
            return "an int";
        case AnimatorParameterKind::Bool:
            return "a bool";
        case AnimatorParameterKind::Trigger:
            return "a trigger";
    }
    return "?";
}

}  // namespace

void AnimatorState::Describe(TypeBuilder<AnimatorState>& t) {
    t.Field("name", &AnimatorState::name)
        .Doc("state name that Play and the exit states use")
        .Field("clipLength", &AnimatorState::clipLength, AtLeast(0))
        .Doc("length of the clip, in seconds")
        .Field("loop", &AnimatorState::loop)
        .Doc("true: the clip repeats; false: it ends")
        .Field("exitState", &AnimatorState::exitState)
        .Doc("state a non-looping clip goes to when it ends; empty: holds its last frame")
        .Field("speed", &AnimatorState::speed)
        .Doc("playback speed of this state (1 is normal)");
}

// The setters are overloaded on name and integer id, so each needs a cast to pick the name
// version; without it the member pointer would be ambiguous.
void Animator::Describe(TypeBuilder<Animator>& t) {
    using Name = const std::string&;
    t.Field("states", &Animator::states)
        .Doc("the states the animator can play")
        .Field("defaultState", &Animator::defaultState)
        .Doc("state played first; empty or unknown: the first state")
        .Field("transitionDuration", &Animator::transitionDuration, AtLeast(0))
        .Doc("cross-fade between states, in seconds")
        .Field("speed", &Animator::speed)
        .Doc("playback speed of every state (1 is normal)")
        .Field("keepStateOnDisable", &Animator::keepStateOnDisable)
        .Doc("true: disabling keeps the state and parameters; false: back to the default")
        .Property("currentState", &Animator::CurrentStateName)
        .Doc("name of the state playing")
        .Property("nextState", &Animator::NextStateName)
        .Doc("name of the state being faded to; empty when not in a transition")
        .Property("isInTransition", &Animator::IsInTransition)
        .Doc("true while fading from one state to the next")
        .Property("transitionWeight", &Animator::TransitionWeight)
        .Doc("share of the next state in the cross-fade, 0 to 1")
        .Property("normalizedTime", &Animator::NormalizedTime)
        .Doc("time in the current state in clip lengths (1.5 is halfway through the second loop)")
        .Property("clipCount", &Animator::ClipCountOnLayer0)
        .Doc("clips playing now: 2 during a cross-fade, else 1")
        .Method("SetTrigger", static_cast<void (Animator::*)(Name)>(&Animator::SetTrigger))
        .Doc("sets a trigger parameter by name")
        .Method("ResetTrigger", static_cast<void (Animator::*)(Name)>(&Animator::ResetTrigger))
        .Doc("clears a trigger parameter by name")
        .Method("SetFloat", static_cast<void (Animator::*)(Name, float)>(&Animator::SetFloat))
        .Doc("sets a float parameter by name")
        .Method("SetBool", static_cast<void (Animator::*)(Name, bool)>(&Animator::SetBool))
        .Doc("sets a bool parameter by name")
        .Method("SetInteger", static_cast<void (Animator::*)(Name, int)>(&Animator::SetInteger))
        .Doc("sets an integer parameter by name")
        .Method("Play", &Animator::Play)
        .Doc("jumps to the start of the named state, without a fade");
}

// Parameters and states share this hash, which is how a trigger finds its state. The result may be
// negative: "a" hashes to 3826002220, which becomes -468965076. Names that collide count as the
// same name.
int Animator::ParameterId(std::string_view name) {
    // FNV-1a: stable across runs and compilers.
    uint32_t h = 2166136261u;
    // Reading bytes as unsigned keeps characters above 127 from being sign-extended, which would
    // make the hash depend on the platform's char type.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// ---------------------------------------------------------------- parameters

Animator::Parameter* Animator::Declare(int id, std::string_view name, AnimatorParameterKind kind) {
    // The first use fixes a parameter's kind. A later use with another kind logs a warning and
    // yields null, so the setter changes nothing.
    for (Parameter& p : params_) {
        if (p.id != id) continue;
        // A parameter first set by id has no name; the first use by name fills it in, so later
        // warnings can show it instead of the number.
        if (p.name.empty() && !name.empty()) p.name = name;
        if (p.kind == kind) return &p;
        std::string label = p.name.empty() ? std::to_string(id) : p.name;
        Log::Warning("Animator: parameter '" + label + "' is " + KindName(p.kind) + ", not " +
                     KindName(kind));
        return nullptr;
    }
    params_.push_back({id, std::string(name), kind});
    // Use the pointer at once: adding another parameter may move the list's elements.
    return &params_.back();
}

const Animator::Parameter* Animator::Find(int id) const {
    for (const Parameter& p : params_)
        if (p.id == id) return &p;
    return nullptr;
}

void Animator::SetTrigger(const std::string& name) {
    if (Parameter* p = Declare(ParameterId(name), name, AnimatorParameterKind::Trigger)) p->boolValue = true;
}
void Animator::SetTrigger(int id) {
    if (Parameter* p = Declare(id, {}, AnimatorParameterKind::Trigger)) p->boolValue = true;
}
// This also declares an unknown trigger, which gives it its place in the order in which triggers
// are tried.
void Animator::ResetTrigger(const std::string& name) {
    if (Parameter* p = Declare(ParameterId(name), name, AnimatorParameterKind::Trigger)) p->boolValue = false;
}
void Animator::ResetTrigger(int id) {
    if (Parameter* p = Declare(id, {}, AnimatorParameterKind::Trigger)) p->boolValue = false;
}
bool Animator::IsTriggerSet(const std::string& name) const {
    return IsTriggerSet(ParameterId(name));
}
bool Animator::IsTriggerSet(int id) const {
    const Parameter* p = Find(id);
    return p && p->kind == AnimatorParameterKind::Trigger && p->boolValue;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (Parameter* p = Declare(ParameterId(name), name, AnimatorParameterKind::Float)) p->floatValue = value;
}
void Animator::SetFloat(int id, float value) {
    if (Parameter* p = Declare(id, {}, AnimatorParameterKind::Float)) p->floatValue = value;
}
float Animator::GetFloat(const std::string& name) const {
    return GetFloat(ParameterId(name));
}
// A parameter that was never set, or has another kind, reads as zero without a warning, and
// reading never declares it.
float Animator::GetFloat(int id) const {
    const Parameter* p = Find(id);
    return p && p->kind == AnimatorParameterKind::Float ? p->floatValue : 0.0f;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (Parameter* p = Declare(ParameterId(name), name, AnimatorParameterKind::Bool)) p->boolValue = value;
}
void Animator::SetBool(int id, bool value) {
    if (Parameter* p = Declare(id, {}, AnimatorParameterKind::Bool)) p->boolValue = value;
}
bool Animator::GetBool(const std::string& name) const {
    return GetBool(ParameterId(name));
}
bool Animator::GetBool(int id) const {
    const Parameter* p = Find(id);
    return p && p->kind == AnimatorParameterKind::Bool && p->boolValue;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (Parameter* p = Declare(ParameterId(name), name, AnimatorParameterKind::Int)) p->intValue = value;
}
void Animator::SetInteger(int id, int value) {
    if (Parameter* p = Declare(id, {}, AnimatorParameterKind::Int)) p->intValue = value;
}
int Animator::GetInteger(const std::string& name) const {
    return GetInteger(ParameterId(name));
}
int Animator::GetInteger(int id) const {
    const Parameter* p = Find(id);
    return p && p->kind == AnimatorParameterKind::Int ? p->intValue : 0;
}

// ---------------------------------------------------------------- states

int Animator::StateIndex(int id) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (ParameterId(states[i].name) == id) return static_cast<int>(i);
    return -1;
}

bool Animator::HasState(std::string_view name) const {
    return StateIndex(ParameterId(name)) >= 0;
}

// Returns -1 only when there are no states at all.
int Animator::DefaultIndex() const {
    if (states.empty()) return -1;
    int i = defaultState.empty() ? -1 : StateIndex(ParameterId(defaultState));
    return i >= 0 ? i : 0;
}

// Before the first step the stored index may still be -1; queries then report the default state
// without changing anything.
int Animator::CurrentIndex() const {
    // States may be edited by code; an index past the end falls back to the default.
    if (current_ >= 0 && current_ < static_cast<int>(states.size())) return current_;
    return DefaultIndex();
}

// Makes the indices valid before they are used to read states. The list must not be empty, or the
// current index would stay -1. If the current state is gone, playback restarts at the default and
// any fade is dropped.
void Animator::Start() {
    const int count = static_cast<int>(states.size());
    if (current_ < 0 || current_ >= count) {
        current_ = DefaultIndex();
        currentTime_ = 0;
        inTransition_ = false;
        next_ = -1;
    }
    // Only the fade target is gone: the fade is cancelled and the current state goes on from its
    // present time.
    if (inTransition_ && (next_ < 0 || next_ >= count)) {
        inTransition_ = false;
        next_ = -1;
    }
}

// The outgoing state keeps its time and goes on playing during the fade, while the target starts
// at zero. The target may be the current state, which then fades into its own start.
void Animator::BeginFade(int target) {
    // With no fade time this is a cut, and the caller can tell by the transition flag still being
    // false.
    if (transitionDuration <= 0) {
        current_ = target;
        currentTime_ = 0;
        inTransition_ = false;
        next_ = -1;
        return;
    }
    next_ = target;
    nextTime_ = 0;
    fadeElapsed_ = 0;
    // The duration is copied so that editing the setting does not disturb a fade already running.
    fadeDuration_ = transitionDuration;
    inTransition_ = true;
}

// An unknown name leaves playback untouched. A known one ends any fade, but set triggers stay set
// and can still act on the next step.
void Animator::Play(const std::string& stateName) {
    int i = StateIndex(ParameterId(stateName));
    if (i < 0) {
        Log::Warning("Animator: no state named '" + stateName + "'");
        return;
    }
    current_ = i;
    currentTime_ = 0;
    inTransition_ = false;
    next_ = -1;
}

void Animator::Advance(float dt) {
    if (states.empty()) return;
    Start();
    // The animator's speed scales clips and fades alike, while a state's own speed scales only its
    // clip. At speed 0 both stand still, yet a set trigger can still begin a fade.
    const float step = dt * speed;
    if (inTransition_) {
        currentTime_ += step * states[current_].speed;
        nextTime_ += step * states[next_].speed;
        fadeElapsed_ += step;
        if (fadeElapsed_ >= fadeDuration_) {
            current_ = next_;
            // The target keeps the time it gained while fading. With a 0.2 s fade, 0.1 s steps and
            // a state speed of 2, it takes over after two steps at 0.4 s rather than restarting.
            currentTime_ = nextTime_;
            next_ = -1;
            inTransition_ = false;
        }
    } else {
        currentTime_ += step * states[current_].speed;
    }
    // Exits and triggers wait for the fade to end. Triggers set meanwhile stay set, and are looked
    // at in the same step that completes the fade.
    if (inTransition_) return;

    const AnimatorState& s = states[current_];
    // A 1 s clip at 0.95 s that advances by 0.1 s reaches 1.05 s and leaves; the extra 0.05 s is
    // not passed on to the exit state. An unknown exit state is ignored, so the clip stays
    // current.
    if (!s.loop && !s.exitState.empty() && currentTime_ >= s.clipLength) {
        int exit = StateIndex(ParameterId(s.exitState));
        if (exit >= 0) {
            BeginFade(exit);
            // After a cut there is no fade to wait for, so a trigger may move on again in this
            // same step.
            if (inTransition_) return;
        }
    }
    // One trigger per step, the earliest declared first.
    for (Parameter& p : params_) {
        if (p.kind != AnimatorParameterKind::Trigger || !p.boolValue) continue;
        int target = StateIndex(p.id);
        // A trigger that names no state is left set for game code to read and reset, and does not
        // block the ones after it.
        if (target < 0) continue;
        p.boolValue = false;
        BeginFade(target);
        return;
    }
}

void Animator::OnCreate() {
    params_.reserve(states.size());
}

void Animator::OnLateFrame() {
    Advance(world().time().deltaTime);
}

// Parameters keep their entries, kinds and order; only their values are cleared. The index of -1
// makes the next step pick the default state.
void Animator::ResetRuntime() {
    current_ = -1;
    next_ = -1;
    currentTime_ = nextTime_ = fadeElapsed_ = fadeDuration_ = 0;
    inTransition_ = false;
    for (Parameter& p : params_) {
        p.floatValue = 0;
        p.intValue = 0;
        p.boolValue = false;
    }
}

void Animator::OnDisable() {
    if (!keepStateOnDisable) ResetRuntime();
}

// ---------------------------------------------------------------- queries

int Animator::ClipCountOnLayer0() const {
    if (states.empty()) return 0;
    return inTransition_ ? 2 : 1;
}

const std::string& Animator::CurrentStateName() const {
    int i = CurrentIndex();
    return i >= 0 ? states[i].name : kNoName;
}

const std::string& Animator::NextStateName() const {
    // The list may have shrunk since the last step, before the stale fade is cancelled, so the
    // index is checked here too.
    if (!inTransition_ || next_ < 0 || next_ >= static_cast<int>(states.size())) return kNoName;
    return states[next_].name;
}

float Animator::TransitionWeight() const {
    if (!inTransition_ || fadeDuration_ <= 0) return 0;
    return Clamp01(fadeElapsed_ / fadeDuration_);
}

// The time is not wrapped or clamped: 3 s into a 2 s clip gives 1.5, and a held clip keeps growing
// past 1.
float Animator::NormalizedTime() const {
    int i = CurrentIndex();
    if (i < 0 || states[i].clipLength <= 0) return 0;
    // The stored time belongs to the stored index; when the default stands in for it, the time
    // reads as zero.
    float t = (current_ == i) ? currentTime_ : 0.0f;
    return t / states[i].clipLength;
}

float Animator::NextNormalizedTime() const {
    if (!inTransition_ || next_ < 0 || next_ >= static_cast<int>(states.size())) return 0;
    float len = states[next_].clipLength;
    return len > 0 ? nextTime_ / len : 0.0f;
}

}  // namespace eng
