/*
 * Holds what the rules share during one check: the findings, the name of the running rule and the
 * track walk.
 */
#include "app/checks/rule_context.h"

#include <cmath>
#include <cstdio>

namespace app {

// Climbs from the object to its root, putting each parent's name in front; only the root decides
// whether the path is marked as a template.
std::string PathOf(const eng::Entity& e) {
    std::string path = e.name();
    const eng::Entity* top = &e;
    for (const eng::Entity* p = e.parent(); p; p = p->parent()) {
        path = p->name() + "/" + path;
        top = p;
    }
    return top->isTemplate() ? "template " + path : path;
}

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 100) / 100 + 0.0f);  // + 0: never "-0"
    return buf;
}

RuleContext::RuleContext(const eng::World& world, const eng::ProjectSettings& settings)
    : world_(world), settings_(settings) {}

const TrackWalk& RuleContext::walk() {
    // Walked once and then kept, so later rules reuse the same result.
    if (!walk_) walk_ = std::make_unique<TrackWalk>(WalkTrack(world_));
    return *walk_;
}

void RuleContext::Add(const eng::Entity* where, std::string what) {
    ContentProblem p;
    p.rule = rule_;
    p.path = where ? PathOf(*where) : std::string();
    p.what = std::move(what);
    p.where = where;
    problems_.push_back(std::move(p));
}

}  // namespace app
