#pragma once
// Moves the main player rig: forward along the straight, pinned to its centre line, shifted
// sideways by a relative horizontal drag, and glued to the turner's waypoint in a corner.
#include "flow/game_enums.h"
#include "platform/core/reflect.h"
#include "squad/i_turn.h"

class GameData;

class Slide : public eng::Component, public ITurn {
  public:
    float moveSpeed = 3;
    MoveDirections moveDirection = MoveDirections::Forward;
    eng::Vec2 AxisLimit{0};  // x minimum, y maximum of the lateral offset
    float touchRate = 0;     // offset gained by a drag across the full screen width
    eng::EntityRef camHolder;
    eng::EntityRef pivotSecond;
    float lastFrameX = 0;
    float initPlayerPos = 0;
    eng::EntityRef _playerPos;
    bool pass = false;
    bool followZ = false;  // true: the straight runs along x with world z pinned to offsetZ
    float offsetZ = 0;
    float offsetX = 0;
    bool mustStop = false;
    bool isInInterSection = false;
    eng::EntityRef rotateTarget;
    float diff = 0;  // lateral offset from the centre line
    bool hasBeenSet = false;
    eng::Ref<GameData> gameData;

    Slide();
    static void Describe(eng::TypeBuilder<Slide>& t);

    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    bool MustStop() const override { return mustStop; }
    void SetMustStop(bool value) override { mustStop = value; }
    void Turn(eng::Transform& target) override;
    void TurnFinish(AfterTurnAxis aAxis, eng::Vec3 aOffset) override;

    // Steers as a drag across that share of the screen width does (positive: toward the screen's
    // right); for keys, which have no pointer. Nothing while stopped.
    void DragBy(float screenShare);

    // The way the rig runs: its forward axis times moveDirection (a rig laid out facing the camera
    // runs backward).
    eng::Vec3 RunDirection() const;

    float Diff() const { return diff; }
    bool IsInInterSection() const { return isInInterSection; }
    bool HasBeenSet() const { return hasBeenSet; }

  private:
    float ClampDiff(float d) const;
};

// The way the main player rig runs: its Slide's run direction, or its forward axis without one.
eng::Vec3 RunDirectionOf(const eng::Entity& rig);
