#pragma once
// A small sandbox for the selection, order and building tests: a 20 x 20 grid of unit cells
// over the ground from (0, 0) to (20, 20) (ground wider than the grid, so that some ground lies
// on no cell), a camera looking straight down on a square screen, and units with their
// "Human" and "SelectionCircle" children and a capsule. Frames are fed the way the harness feeds
// them.
#include <set>
#include <string>
#include <vector>

#include "platform/core/camera.h"
#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/physics/collider.h"
#include "sandbox/building_placement.h"
#include "sandbox/dynamic_obstacle.h"
#include "sandbox/grid.h"
#include "sandbox/ground_sense.h"
#include "sandbox/path_request_manager.h"
#include "sandbox/pathfinding.h"
#include "sandbox/selection_manager.h"
#include "sandbox/unit.h"
#include "sandbox/unit_manager.h"

namespace orders_test {

inline constexpr int kGroundLayer = 8;
inline constexpr int kUnitLayer = 9;
inline constexpr int kUnwalkableLayer = 10;

class OrdersWorld {
  public:
    OrdersWorld() {
        world.layerNames[kGroundLayer] = "Ground";
        world.layerNames[kUnitLayer] = "Unit";
        world.layerNames[kUnwalkableLayer] = "Unwalkable";
        eng::InstallEngineSystems(world);
        world.SetScreenSize({1000, 1000});

        eng::Entity& cam = world.Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({10, 30, 10});
        cam.transform().SetEulerAngles({90, 0, 0});
        camera = &cam.Add<eng::Camera>();

        eng::Entity& g = world.Create("Ground");
        g.SetTag("Ground");
        g.SetLayer(kGroundLayer);
        g.Add<eng::BoxCollider>().size = {30, 1, 30};
        g.transform().SetPosition({10, -0.5f, 10});  // after the size: the move pushes the shape
        ground = &g;
    }

    // A wall on the "Unwalkable" layer; call before BuildGrid to block its cells.
    eng::Entity& AddWall(eng::Vec3 centre, eng::Vec3 size) {
        eng::Entity& w = world.Create("Wall");
        w.SetLayer(kUnwalkableLayer);
        w.Add<eng::BoxCollider>().size = size;
        w.transform().SetPosition(centre);
        return w;
    }

    // The grid object (tagged "A*") with its search and request queue, then the managers.
    void BuildGrid() {
        eng::Entity& holder = world.Create("A*");
        holder.SetActive(false);
        holder.SetTag("A*");
        holder.transform().SetPosition({10, 0, 10});
        Grid& g = holder.Add<Grid>();
        g.gridWorldSize = {20, 20};
        g.nodeRadius = 0.5f;
        g.unwalkableMask.bits = 1u << kUnwalkableLayer;
        holder.Add<Pathfinding>();
        holder.Add<PathRequestManager>();
        holder.SetActive(true);
        grid = &g;

        overseer = &world.Create("Overseer");
        overseer->SetTag("Overseer");
        selection = &overseer->Add<SelectionManager>();
        orders = &overseer->Add<UnitManager>();
        placer = &overseer->Add<BuildingPlacement>();
    }

    // A unit standing on the ground; create units before BuildGrid so the order manager finds them.
    Unit& AddUnit(const std::string& name, eng::Vec3 position) {
        eng::Entity& u = world.Create(name);
        u.SetTag("Unit");
        u.SetLayer(kUnitLayer);
        eng::CapsuleCollider& body = u.Add<eng::CapsuleCollider>();
        body.radius = 0.3f;
        body.height = 2;
        body.center = {0, 1, 0};
        u.transform().SetPosition(position);
        world.Create("Human", &u).transform().SetLocalPosition({0, 1, 0});
        world.Create("SelectionCircle", &u).SetActive(false);
        Unit& unit = u.Add<Unit>();
        units.push_back(&u);
        return unit;
    }

    // A building template: a kinematic body with a trigger box, the ground sensor and the
    // footprint, one marker child per cell at the given offsets (in cells). Kept off the
    // ray-cast layers while it is a preview, so the pointer's ray passes it to the ground.
    eng::Entity& AddBuildingTemplate(const std::string& name, eng::Vec3 size,
                                     const std::vector<eng::Vec3>& footprint) {
        eng::Entity& t = world.CreateTemplate(name);
        t.SetLayer(eng::kIgnoreRaycastLayer);
        eng::Rigidbody& body = t.Add<eng::Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        eng::BoxCollider& box = t.Add<eng::BoxCollider>();
        box.isTrigger = true;
        box.size = size;
        box.center = {0, size.y / 2, 0};
        t.Add<GroundSense>();
        t.Add<DynamicObstacle>();
        for (eng::Vec3 cell : footprint) world.Create("Cell", &t).transform().SetLocalPosition(cell);
        return t;
    }

    // Screen pixel of a world point.
    eng::Vec2 Pixel(eng::Vec3 p) const {
        eng::Vec3 s = camera->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    // The pixel above a cell-space point on the ground.
    eng::Vec2 GroundPixel(float x, float z) const { return Pixel({x, 0, z}); }

    // One frame with the current pointer, buttons and keys; edges come from the changes.
    void Frame() {
        eng::Input& in = world.input();
        in.BeginFrame();
        in.SetPointer(pointer);
        for (int b = 0; b < 3; ++b) in.SetButton(b, buttons[b]);
        for (const std::string& k : allKeys) in.SetKey(k, keys.count(k) > 0);
        world.Frame(1.0 / 60);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Press on one frame, release on the next.
    void Click(eng::Vec2 at, int button = 0) {
        pointer = at;
        buttons[button] = true;
        Frame();
        buttons[button] = false;
        Frame();
    }
    void HoldKey(const std::string& k) {
        keys.insert(k);
        allKeys.insert(k);
    }
    void ReleaseKey(const std::string& k) { keys.erase(k); }

    bool Selected(const eng::Entity* e) const { return selection->IsSelected(*e); }
    bool CircleOn(const eng::Entity* e) const { return e->FindChild("SelectionCircle")->activeSelf(); }
    std::vector<const eng::Entity*> Selection() const {
        std::vector<const eng::Entity*> out;
        for (const eng::EntityRef& r : selection->currentlySelectedUnits) out.push_back(r.Get());
        return out;
    }

    eng::World world;
    eng::Camera* camera = nullptr;
    eng::Entity* ground = nullptr;
    Grid* grid = nullptr;
    eng::Entity* overseer = nullptr;
    SelectionManager* selection = nullptr;
    UnitManager* orders = nullptr;
    BuildingPlacement* placer = nullptr;
    std::vector<eng::Entity*> units;

    eng::Vec2 pointer{0};
    bool buttons[3] = {false, false, false};
    std::set<std::string> keys, allKeys;
};

}  // namespace orders_test
