#pragma once
// One blast of a bomb: throws the enemies within its radius away (titans lose half their
// health) and makes its effect the first time it goes off.
#include "platform/base/types.h"
#include "platform/core/reflect.h"

class Explosion : public eng::Component {
  public:
    eng::LayerMask DestructibleMask;  // layers the blast looks for
    float radius = 5;
    float power = 10;                  // kept for the scene
    float lift = 30;                   // kept for the scene
    eng::EntityRef explosionParticle;  // effect template, copied at the first blast
    bool exploded = false;

    static void Describe(eng::TypeBuilder<Explosion>& t);

    void Explode();
    void OnFrame() override;  // draws the blast sphere in the editor's debug view
};
