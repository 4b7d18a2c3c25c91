#pragma once
// The trigger of a corner: hands whatever can be turned to the turner.
#include "flow/game_enums.h"
#include "platform/core/reflect.h"

class RotateInTurn;

class Turn : public eng::Component {
  public:
    AfterTurnAxis afterAxis = AfterTurnAxis::X;  // axis of the straight after the corner
    HorizontalJahat jahat = HorizontalJahat::Left;
    eng::Ref<RotateInTurn> turner;
    float rotateDuration = 3;  // seconds the corner takes

    static void Describe(eng::TypeBuilder<Turn>& t);

    void OnTriggerEnter(eng::Collider& other) override;
};
