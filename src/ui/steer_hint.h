#pragma once
// The first level's "drag to steer" hint: shown on the heads-up display until the player's first
// sideways drag, on levels up to `lastLevel` only. The window draws a hand moving over it.
#include "platform/core/reflect.h"

class SteerHint : public eng::Component {
  public:
    static eng::Ref<SteerHint> instance;

    eng::EntityRef hint;    // the object shown: the hint's text (and where the hand moves)
    int lastLevel = 1;      // the last level that teaches steering
    float dragPixels = 24;  // a drag this far sideways counts as steering

    static void Describe(eng::TypeBuilder<SteerHint>& t);

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    // The hint is up.
    bool Shown() const;

  private:
    void Hide();

    bool done_ = false;
    bool pressed_ = false;
    float pressX_ = 0;
};
