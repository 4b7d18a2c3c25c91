/*
 * Walks one unit to its target in two stages: waypoint by waypoint along a requested route, then
 * straight onto the target itself. An order sets the target and the findPosition state; the next
 * MoveStates step sends the path request, and OnPathFound later stores the route and starts the
 * FollowPath routine. That routine hands over to MoveToTarget through moveFSM when the waypoints
 * run out. The routine, the answer callback and the state machine share path, targetIndex and
 * moveFSM.
 */
#include "sandbox/unit.h"

#include "platform/base/mathx.h"
#include "platform/core/camera.h"
#include "platform/core/describe.h"
#include "platform/core/entity.h"
#include "platform/core/routine_awaiters.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "sandbox/grid.h"
#include "sandbox/path_request_manager.h"
#include "sandbox/unit_manager.h"

void Unit::Describe(eng::TypeBuilder<Unit>& t) {
    t.Field("target", &Unit::target)
        .Doc("point the unit walks to")
        .Field("speed", &Unit::speed)
        .Doc("walking speed, in units per second")
        .Field("path", &Unit::path)
        .Doc("waypoints of the current route")
        .Field("targetIndex", &Unit::targetIndex)
        .Doc("index of the waypoint being walked to")
        .Field("stopMoving", &Unit::stopMoving)
        .Doc("true: the route is dropped for a new one")
        .Field("currentWaypoint", &Unit::currentWaypoint)
        .Doc("waypoint being walked to")
        .Field("moveFSM", &Unit::moveFSM)
        .Doc("state of the walking steps")
        .Field("screenPos", &Unit::screenPos)
        .Doc("kept for the scene; nothing reads it")
        .Field("onScreen", &Unit::onScreen)
        .Doc("kept for the scene; nothing reads it")
        .Field("selected", &Unit::selected)
        .Doc("kept for the scene; nothing reads it");
}

void Unit::OnFirstFrame() {
    animator = entity().Get<eng::Animator>();
    walkSpeedId = eng::Animator::ParameterId("WalkSpeed");
    FindGrid();
    renderer = entity().FindChild("Human");
}

void Unit::OnFrame() {
    MoveStates();
}

// Keeps the reference once found; a failed lookup is tried again on the next call. The result can
// be null, so callers test it.
Grid* Unit::FindGrid() {
    if (!grid)
        if (eng::Entity* holder = world().FindByTag("A*")) grid = holder->Get<Grid>();
    return grid.Get();
}

void Unit::MoveStates() {
    switch (moveFSM) {
        case MoveFSM::findPosition:
            // OnPathFound appends an entry for each route it accepts, so the old entry goes before
            // a new route is asked for.
            RemoveUnitFromUnitManagerMovingUnitsList();
            RequestPathTo(target);
            // The move state does nothing in this switch, which keeps the request from being sent
            // again on every frame. A route already under way goes on meanwhile.
            moveFSM = MoveFSM::move;
            break;
        case MoveFSM::recalculatePath: {
            Grid* g = FindGrid();
            Node* targetNode = g ? g->NodeFromWorldPoint(target) : nullptr;
            stopMoving = false;
            // A target on no cell gets no request: the unit carries on as it was.
            if (targetNode && targetNode->walkable)
                RequestPathTo(target);
            else if (targetNode)
                FindClosestWalkableNode(*targetNode);
            moveFSM = MoveFSM::move;
            break;
        }
        case MoveFSM::moveToTarget:
            MoveToTarget();
            break;
        case MoveFSM::empty:
        case MoveFSM::move:
        case MoveFSM::turnToFace:
        case MoveFSM::interact:
            break;
    }
}

void Unit::RequestPathTo(eng::Vec3 point) {
    // The answer comes on a later frame; the unit may be gone by then.
    eng::Ref<Unit> self(this);
    PathRequestManager::RequestPath(transform().position(), point,
                                    [self](const std::vector<eng::Vec3>& newPath, bool success) {
                                        if (Unit* unit = self.Get()) unit->OnPathFound(newPath, success);
                                    });
}

void Unit::OnPathFound(const std::vector<eng::Vec3>& newPath, bool pathSuccessful) {
    if (!pathSuccessful) return;
    path = newPath;
    targetIndex = 0;
    if (UnitManager* manager = UnitManager::instance.Get()) manager->movingUnits.push_back(entity().ref());
    // The state is set before the routine starts: an empty route switches it to the final
    // approach in the routine's first step, which must not be overwritten.
    moveFSM = MoveFSM::move;
    // Two running copies of the routine would both move the unit each frame and advance the same
    // targetIndex, so the old one is stopped first.
    world().routines().Stop(*this, "FollowPath");
    world().routines().Start(*this, FollowPath(), "FollowPath");
}

eng::Routine Unit::FollowPath() {
    if (path.empty()) {
        moveFSM = MoveFSM::moveToTarget;
        co_return;
    }
    currentWaypoint = path[0];
    while (true) {
        // Arrival is tested before the step, so the frame that finds a waypoint reached already
        // walks toward the next. With three waypoints targetIndex runs 0, 1, 2, and reaching 3
        // ends the routine.
        if (eng::VectorsEqual(transform().position(), currentWaypoint)) {
            targetIndex++;
            if (targetIndex >= static_cast<int>(path.size())) {
                moveFSM = MoveFSM::moveToTarget;
                co_return;
            }
            currentWaypoint = path[static_cast<size_t>(targetIndex)];
        }
        stopMoving = false;
        SetWalkSpeed(3);
        StepTowards(currentWaypoint);
        co_await eng::NextFrame{};
    }
}

void Unit::MoveToTarget() {
    if (!eng::VectorsEqual(transform().position(), target)) {
        StepTowards(target);
    } else {
        // On arrival the animation stops and the state returns to move, in which MoveStates does
        // nothing until the next order.
        SetWalkSpeed(0);
        moveFSM = MoveFSM::move;
    }
}

void Unit::StepTowards(eng::Vec3 point) {
    eng::Transform& t = transform();
    const eng::Vec3 position = t.position();
    const eng::Vec3 direction = point - position;
    // Standing on the point leaves the heading as it is.
    if (glm::dot(direction, direction) > 1e-12f) t.SetRotation(eng::LookRotation(direction));
    // At speed 5 and a frame of 0.02 seconds the step is 0.1 units.
    t.SetPosition(eng::MoveTowards(position, point, speed * world().time().deltaTime));
}

void Unit::SetWalkSpeed(float value) {
    if (eng::Animator* a = animator.Get()) a->SetFloat(walkSpeedId, value);
}

// Searches the same grid row in one direction, toward lower columns, and takes the first walkable
// cell as the new target. If none turns up, no request is sent and the target stays.
void Unit::FindClosestWalkableNode(const Node& node) {
    Grid* g = FindGrid();
    if (!g) return;
    const Node* current = &node;
    // Steps toward column 0 while fewer steps have been taken than the current column number.
    for (int steps = 0; steps < current->gridX; steps++) {
        current = &g->grid(current->gridX - 1, current->gridY);
        if (current->walkable) {
            // The target is replaced as well, so that MoveToTarget ends on the free cell and not
            // on the blocked one.
            target = current->nodeWorldPosition;
            RequestPathTo(target);
            moveFSM = MoveFSM::move;
            return;
        }
    }
}

void Unit::RemoveUnitFromUnitManagerMovingUnitsList() {
    UnitManager* manager = UnitManager::instance.Get();
    if (!manager) return;
    std::vector<eng::EntityRef>& movingUnits = manager->movingUnits;
    // One pass: an entry that slides into a freed slot is not looked at again.
    for (size_t i = 0; i < movingUnits.size(); i++)
        if (movingUnits[i].Get() == &entity())
            movingUnits.erase(movingUnits.begin() + static_cast<std::ptrdiff_t>(i));
}

// Tests one point, the figure's position, not its outline: a figure whose position lies just off
// the screen counts as hidden even if part of it shows. One enabled camera that sees the point is
// enough.
bool Unit::RendererVisible() const {
    const eng::Entity* figure = renderer.Get();
    if (!figure || !figure->activeInHierarchy()) return false;
    const eng::Vec3 point = figure->transform().position();
    const eng::Vec2 screen = world().screenSize();
    std::vector<eng::Camera*> cameras;
    world().FindAll<eng::Camera>(cameras);
    for (const eng::Camera* camera : cameras) {
        if (!camera->enabled()) continue;
        // A point behind the camera can still project to an x and y inside the screen; the depth
        // test against the clip planes rejects it.
        const eng::Vec3 p = camera->WorldToScreenPoint(point);
        if (p.z >= camera->nearClipPlane && p.z <= camera->farClipPlane && p.x >= 0 && p.x <= screen.x &&
            p.y >= 0 && p.y <= screen.y)
            return true;
    }
    return false;
}
