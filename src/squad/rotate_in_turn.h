#pragma once
// The pivot of a corner: yaws 90 degrees at constant speed over the corner's duration, sweeping
// its child waypoint along an arc for the turned object to follow.
#include "flow/game_enums.h"
#include "platform/core/reflect.h"

class ITurn;

class RotateInTurn : public eng::Component {
  public:
    eng::EntityRef waypoint;  // a child of the turner
    bool isFingIdle = true;
    float countTime = 0;
    float initialYrot = 0;
    float jj = 1;  // +1 right, -1 left
    float turnTime = 0;
    eng::Ref<eng::Component> cache;  // the ITurn being turned
    AfterTurnAxis aAxis = AfterTurnAxis::X;
    eng::Vec3 afterOffset{0};

    static void Describe(eng::TypeBuilder<RotateInTurn>& t);

    void OnFirstFrame() override;
    void OnFrame() override;

    // Arms the turner for one corner and returns its waypoint (null when none is set).
    eng::Transform* StartRotating(float dTime, ITurn& tt, AfterTurnAxis afterAxis, eng::Vec3 offset,
                                  HorizontalJahat jahat);

    bool IsFingIdle() const { return isFingIdle; }
    float CountTime() const { return countTime; }
};
