/*
 * Runs the level rules over a loaded scene and returns what they found. CheckScene makes one
 * RuleContext and passes it to the rules in table order, so they share one findings list and one
 * walk of the track. The rules report through that context and return nothing themselves.
 */
#include "app/checks/content_check.h"

#include "app/checks/content_rules.h"
#include "app/checks/rule_context.h"
#include "flow/game_manager.h"

namespace app {

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::vector<ContentRule>& ContentRules() {
    static const std::vector<ContentRule> rules = {
        {"pools", "a pool without a template, two pools of one tag, a tag in use that no pool holds", Pools},
        {"sight", "no enemy sight volume, or more than one", Sight},
        {"levels", "no level manager, a level count below 1, a level missing from the build list", Levels},
        {"pages", "no UI manager, a page or the super-power meter missing", Pages},
        {"guns", "a missing gun template, one with other than one gun, two of one kind", Guns},
        {"turners", "a turner without a waypoint, a corner without a turner", Turners},
        {"spawn points", "a static spawn point that no spawn manager lists", SpawnPoints},
        {"pool sizes", "a pool smaller than what one spawn point's limited spawners may have out", PoolSizes},
        {"steering", "a rig whose steering range has no width", Steering},
        {"corners", "a corner the track never runs into or cannot hand on from", Corners},
        {"reach", "a gate or pickup outside the steering limits of its straight", Reach},
        {"sightlines", "a drawn object that no camera ever has in view", Sightlines},
        {"finish line", "no finish line, or more than one", FinishLine},
        {"main camera", "no camera tagged MainCamera", MainCamera},
        {"save manager", "no SaveOrLoadManager for the level manager to store the level with", SaveManager},
        {"along the track", "a gate or pickup behind the rig's start or past the finish line", AlongTheTrack},
        {"health", "an enemy or squad member with health at most 0", Health},
        {"speeds", "a negative run speed of the rig or an enemy", Speeds},
        {"gates", "a Divide gate of 0, a gate whose label says another sign or number than it does", Gates},
    };
    return rules;
}

std::vector<ContentProblem> CheckScene(const eng::World& world, const eng::ProjectSettings& settings) {
    RuleContext scene(world, settings);
    // Inactive objects count too, so a disabled game manager still makes the scene a level.
    if (scene.InScene<GameManager>().empty()) return {};
    for (const ContentRule& rule : ContentRules()) {
        // Has to come before the check: Add stamps each finding with the name set last, so a late
        // call would credit it to the previous rule.
        scene.SetRule(rule.name);
        rule.check(scene);
    }
    // Moves the findings out, so this must be the last use of the context.
    return scene.Take();
}

}  // namespace app
