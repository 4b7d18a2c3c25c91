#pragma once
// A world for the path-finding tests: physics, the "Unwalkable" layer, and the grid object
// (tagged "A*") with its search and request queue, built from the values given.
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/physics/collider.h"
#include "sandbox/grid.h"
#include "sandbox/path_request_manager.h"
#include "sandbox/pathfinding.h"

namespace sandbox_test {

inline constexpr int kUnwalkableLayer = 10;
inline constexpr double kFrame = 1.0 / 60;

struct GridSetup {
    eng::Vec3 position{0};
    eng::Vec2 size{10, 10};
    float nodeRadius = 0.5f;
};

class SandboxWorld {
  public:
    SandboxWorld() {
        eng::InstallEngineSystems(world);
        world.layerNames[kUnwalkableLayer] = "Unwalkable";
    }

    // A box collider on the given layer (walls must come before the grid).
    eng::Entity& AddWall(eng::Vec3 centre, eng::Vec3 size, int layer = kUnwalkableLayer) {
        eng::Entity& wall = world.Create("Wall");
        wall.SetLayer(layer);
        wall.Add<eng::BoxCollider>().size = size;
        wall.transform().SetPosition(centre);  // after the size: the move pushes the shape
        return wall;
    }

    // The grid object; its creation steps run once its values are set.
    Grid& AddGrid(const GridSetup& setup = {}) {
        eng::Entity& holder = world.Create("A*");
        holder.SetTag("A*");
        holder.SetActive(false);
        holder.transform().SetPosition(setup.position);
        Grid& grid = holder.Add<Grid>();
        grid.gridWorldSize = setup.size;
        grid.nodeRadius = setup.nodeRadius;
        grid.unwalkableMask = eng::LayerMask{1u << kUnwalkableLayer};
        holder.Add<Pathfinding>();
        holder.Add<PathRequestManager>();
        holder.SetActive(true);
        return grid;
    }

    void Frames(int count) {
        for (int i = 0; i < count; i++) world.Frame(kFrame);
    }

    eng::World world;
};

// Cells of a grid drawn as text rows, '#' blocked, '.' open; row 0 of the text is the top
// (highest row number), so the picture reads like a map seen from above.
inline void Paint(Grid& grid, const std::vector<std::string>& rows) {
    const int height = static_cast<int>(rows.size());
    for (int r = 0; r < height; r++)
        for (int x = 0; x < static_cast<int>(rows[static_cast<size_t>(r)].size()); x++)
            grid.grid(x, height - 1 - r).walkable =
                rows[static_cast<size_t>(r)][static_cast<size_t>(x)] != '#';
}

}  // namespace sandbox_test
