#pragma once
// What the game needs of a loaded scene beyond what the loader already checks (every reference
// and template resolved): pools for every tag in use, one enemy sight volume, the level count
// against the build list, every page and the meter, gun templates, turners with waypoints,
// static spawn points a spawn manager lists, pools as large as their spawners' limits need,
// corners the track runs into and hands on from, gates and pickups within the steering
// limits of their straight, and objects drawn where some camera can see them.
#include <string>
#include <vector>

namespace eng {
class World;
struct ProjectSettings;
}  // namespace eng

namespace app {

struct ContentProblem {
    std::string path;  // object path ("Root/Child", "template Name/Child"), or empty for the scene
    std::string what;
};

// A scene with a game manager is a runner level and gets every level rule; other scenes pass
// once they load.
std::vector<ContentProblem> CheckScene(const eng::World& world, const eng::ProjectSettings& settings);

}  // namespace app
