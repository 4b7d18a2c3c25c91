#pragma once
// A killed enemy sinks into the road a moment after it falls, so the dead do not lie on the track
// like obstacles. Only the dead move (their colliders are off); the pool places an enemy anew when
// it hands it out again, and a body that is a child of the enemy stands up again then.
#include <cstdint>

#include "platform/core/reflect.h"

class Enemy_Base;

class SinkWhenDead : public eng::Component {
  public:
    eng::EntityRef body;   // the object moved down; none: the enemy's own object
    float delay = 0.5f;    // game seconds after the death before it sinks
    float seconds = 1.0f;  // game seconds the sinking takes
    float depth = 2.2f;    // units it goes down, in its parent's space

    static void Describe(eng::TypeBuilder<SinkWhenDead>& t);

    void OnFrame() override;

  private:
    float restY_ = 0;  // the body's height when the enemy died
    float dead_ = 0;   // game seconds since the death, 0 while alive
    // The enemy on this object, looked for again only when its component list changed: every
    // enemy of a crowd runs this step every frame.
    const Enemy_Base* enemy_ = nullptr;
    uint32_t enemySeen_ = ~0u;  // the list's version when it was looked for
};
