#pragma once
// What the game needs of a loaded scene beyond what the loader already checks (every reference
// and template resolved), as a table of rules: each has a name, says what it finds, and adds
// its findings with their messages. A new check is one more entry in the table.
#include <string>
#include <vector>

namespace eng {
class Entity;
class World;
struct ProjectSettings;
}  // namespace eng

namespace app {

class RuleContext;

struct ContentProblem {
    std::string rule;  // the rule's name
    std::string path;  // object path ("Root/Child", "template Name/Child"), or empty for the scene
    std::string what;
    const eng::Entity* where = nullptr;  // the object concerned, valid while the world is
};

struct ContentRule {
    const char* name;
    const char* finds;  // one line: the mistake it catches
    void (*check)(RuleContext& scene);
};

// Every rule, in the order findings are listed.
const std::vector<ContentRule>& ContentRules();

// A scene with a game manager is a runner level and gets every level rule; other scenes pass
// once they load.
std::vector<ContentProblem> CheckScene(const eng::World& world, const eng::ProjectSettings& settings);

}  // namespace app
