#pragma once
// A character's animation state machine, as far as the game can observe it: named parameters,
// the states listed in the scene, and cross-fades between them. No pose is computed headless;
// the viewer reads the current and next state and the fade weight from here.
//
// Rules:
// - Parameters (trigger, float, bool, int) are declared by their first use. A parameter keeps
//   the kind of its first use; a later use as another kind logs a warning and does nothing.
//   Reading a parameter never declared gives 0 / false.
// - A parameter is known by its name or by ParameterId(name), a stable hash of the name.
// - The machine advances in the after-all-per-frame step, with game time x `speed`: first the
//   running clips and fade advance, then one set trigger is taken. Triggers set before that
//   step are therefore taken in the same frame.
// - A set trigger whose name is a state's name starts a cross-fade of `transitionDuration`
//   seconds into that state (its clip from the start, even when it is the current state) and
//   is cleared. While a fade runs, triggers wait. A trigger that names no state stays set until
//   ResetTrigger: nothing consumes it.
// - During a fade two clips play on layer 0 (ClipCountOnLayer0() == 2), otherwise one; an
//   animator without states plays none. A fade of 0 seconds switches at once.
// - A state that does not loop and names an `exitState` fades into it when its clip ends.
// - Going inactive or disabled returns the machine to its default state and every parameter to
//   its default value, unless `keepStateOnDisable` (pooled characters come back fresh).
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflect.h"

namespace eng {

// One state of the machine, with the clip it plays.
struct AnimatorState {
    std::string name{};
    float clipLength = 1;  // seconds
    bool loop = true;
    std::string exitState{};  // where a non-looping clip goes when it ends; empty: hold its last frame
    float speed = 1;

    static void Describe(TypeBuilder<AnimatorState>& t);
};

enum class AnimatorParameterKind { Float, Int, Bool, Trigger };

class Animator : public Component {
  public:
    std::vector<AnimatorState> states;
    std::string defaultState;  // empty or unknown: the first state
    float transitionDuration = 0.25f;
    float speed = 1;
    bool keepStateOnDisable = false;

    static void Describe(TypeBuilder<Animator>& t);

    // The identifier of a parameter (or state) name; the same for the same name on every run.
    static int ParameterId(std::string_view name);

    void SetTrigger(const std::string& name);
    void SetTrigger(int id);
    void ResetTrigger(const std::string& name);
    void ResetTrigger(int id);
    bool IsTriggerSet(const std::string& name) const;
    bool IsTriggerSet(int id) const;
    void SetFloat(const std::string& name, float value);
    void SetFloat(int id, float value);
    float GetFloat(const std::string& name) const;
    float GetFloat(int id) const;
    void SetBool(const std::string& name, bool value);
    void SetBool(int id, bool value);
    bool GetBool(const std::string& name) const;
    bool GetBool(int id) const;
    void SetInteger(const std::string& name, int value);
    void SetInteger(int id, int value);
    int GetInteger(const std::string& name) const;
    int GetInteger(int id) const;

    // Jumps straight into a state, without a fade; an unknown name logs a warning.
    void Play(const std::string& stateName);
    bool HasState(std::string_view name) const;

    // Clip entries playing on layer 0: 1, 2 during a cross-fade, 0 without states.
    int ClipCountOnLayer0() const;
    // The state playing (the fade's source during a fade); empty without states.
    const std::string& CurrentStateName() const;
    // The fade's target; empty when no fade runs.
    const std::string& NextStateName() const;
    bool IsInTransition() const { return inTransition_; }
    // How far the fade has come, 0..1 (the weight of the next state); 0 when no fade runs.
    float TransitionWeight() const;
    // Clip time of the current (next) state over its length; the integer part counts loops.
    float NormalizedTime() const;
    float NextNormalizedTime() const;

    // Advances the machine by dt game seconds (the after-all-per-frame step calls it).
    void Advance(float dt);

    // Makes room for a trigger per state, so that a pooled character's first death or jump
    // does not allocate in the middle of play.
    void OnCreate() override;
    void OnLateFrame() override;
    void OnDisable() override;

  private:
    struct Parameter {
        int id;
        std::string name;  // empty when only ever used by id
        AnimatorParameterKind kind;
        float floatValue = 0;
        int intValue = 0;
        bool boolValue = false;  // also a trigger's set flag
    };

    Parameter* Declare(int id, std::string_view name, AnimatorParameterKind kind);
    const Parameter* Find(int id) const;
    int StateIndex(int id) const;
    int DefaultIndex() const;
    int CurrentIndex() const;
    void Start();
    void BeginFade(int target);
    void ResetRuntime();

    std::vector<Parameter> params_;
    int current_ = -1;  // -1: not started, the default state is what plays
    int next_ = -1;
    float currentTime_ = 0;
    float nextTime_ = 0;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    bool inTransition_ = false;
};

}  // namespace eng
