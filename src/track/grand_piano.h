#pragma once
// A piano hanging over the track; released, it falls, breaks on its first impact and kills the
// enemies it hits.
#include "platform/core/reflect.h"
#include "platform/physics/collider.h"

class GrandPiano : public eng::Component {
  public:
    eng::EntityRef shattered;  // the broken piano shown on impact
    eng::Ref<eng::Rigidbody> rb;
    bool hasPianoBroken = false;

    static void Describe(eng::TypeBuilder<GrandPiano>& t);

    void OnCreate() override;
    void OnCollisionEnter(const eng::Collision& collision) override;

    // Lets the piano fall under gravity.
    void FallPiano();
};
