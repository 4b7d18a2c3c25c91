#pragma once
// A movable strategy unit: asks for a route to its target, walks the waypoints one by one,
// then walks straight onto the target. Its object is tagged "Unit", sits on the layer "Unit"
// and has the children "Human" (the figure) and "SelectionCircle".
#include <vector>

#include "platform/core/field_traits.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/presentation/animator.h"

class Grid;
class Node;

class Unit : public eng::Component {
  public:
    enum class MoveFSM {
        empty = 0,
        findPosition = 1,
        recalculatePath = 2,
        move = 3,
        turnToFace = 4,
        interact = 5,
        moveToTarget = 6
    };

    eng::Vec3 target{0};          // the point to reach; set by the group orders
    float speed = 5;              // units per second
    std::vector<eng::Vec3> path;  // waypoints of the current route
    bool stopMoving = false;      // set by the building placer when it forces a new route
    // The "Human" child, the unit's visible figure; found before the first frame.
    eng::EntityRef renderer;
    eng::Vec3 currentWaypoint{0};
    int targetIndex = 0;  // the waypoint being walked to
    MoveFSM moveFSM = MoveFSM::empty;

    // Read by nothing.
    eng::Vec2 screenPos{0};
    bool onScreen = false;
    bool selected = false;

    static void Describe(eng::TypeBuilder<Unit>& t);

    void OnFirstFrame() override;
    void OnFrame() override;

    // One step of the state machine.
    void MoveStates();
    // The answer to every path request of this unit.
    void OnPathFound(const std::vector<eng::Vec3>& newPath, bool pathSuccessful);
    // One step of the straight walk onto `target`.
    void MoveToTarget();
    // Drops every entry of this unit from the order manager's moving units (one pass).
    void RemoveUnitFromUnitManagerMovingUnitsList();
    // The figure can be seen: "Human" is active and its position projects inside the screen
    // of an active camera, within its clip range.
    bool RendererVisible() const;

    void Move() {}
    void GetInteraction() {}

  private:
    // Walks the waypoints of `path`, one step per frame; started and stopped as "FollowPath".
    eng::Routine FollowPath();
    void FindClosestWalkableNode(const Node& node);
    void RequestPathTo(eng::Vec3 point);
    void SetWalkSpeed(float value);
    void StepTowards(eng::Vec3 point);
    Grid* FindGrid();

    eng::Ref<eng::Animator> animator;
    int walkSpeedId = 0;
    eng::Ref<Grid> grid;
};

ENG_ENUM(Unit::MoveFSM, {{"empty", 0},
                         {"findPosition", 1},
                         {"recalculatePath", 2},
                         {"move", 3},
                         {"turnToFace", 4},
                         {"interact", 5},
                         {"moveToTarget", 6}});
