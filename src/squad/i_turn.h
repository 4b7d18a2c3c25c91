#pragma once
// Something a corner can swing through 90 degrees. Looked up on an object by dynamic type, so
// implementers are components that also derive from this.
#include "flow/game_enums.h"
#include "platform/core/transform.h"

class ITurn {
  public:
    virtual ~ITurn() = default;
    // While true the turned object stands completely still.
    virtual bool MustStop() const = 0;
    virtual void SetMustStop(bool value) = 0;
    // A corner begins; target is the waypoint to follow.
    virtual void Turn(eng::Transform& target) = 0;
    // The corner is done: the new straight runs along aAxis through aOffset.
    virtual void TurnFinish(AfterTurnAxis aAxis, eng::Vec3 aOffset) = 0;
};
