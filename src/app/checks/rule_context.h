#pragma once
// What a content rule sees of a loaded scene and how it reports: the world, the project's
// settings, the track worked out once for every rule that needs it, and the findings so far.
#include <memory>
#include <string>
#include <vector>

#include "app/checks/content_check.h"
#include "app/checks/track_walk.h"
#include "platform/core/entity.h"
#include "platform/core/world.h"

namespace app {

// "Root/Child", or "template Name/Child" inside a template.
std::string PathOf(const eng::Entity& e);

// A number as a finding says it: two decimals at most.
std::string Num(float v);

class RuleContext {
  public:
    RuleContext(const eng::World& world, const eng::ProjectSettings& settings);

    const eng::World& world() const { return world_; }
    const eng::ProjectSettings& settings() const { return settings_; }
    // The track as the rig will ride it, walked on first use.
    const TrackWalk& walk();

    // What the scene itself holds, active or not (templates are copied into it on demand).
    template <class T>
    std::vector<T*> InScene() const {
        std::vector<T*> out;
        for (eng::Entity* root : world_.roots()) root->GetAllInChildren<T>(out, true);
        return out;
    }
    // The same and what its templates hold.
    template <class T>
    std::vector<T*> AllOf() const {
        std::vector<T*> out = InScene<T>();
        for (eng::Entity* root : world_.templates()) root->GetAllInChildren<T>(out, true);
        return out;
    }

    // A finding of the running rule about where (null: the scene as a whole).
    void Add(const eng::Entity* where, std::string what);
    void SetRule(const char* name) { rule_ = name; }
    std::vector<ContentProblem> Take() { return std::move(problems_); }

  private:
    const eng::World& world_;
    const eng::ProjectSettings& settings_;
    std::unique_ptr<TrackWalk> walk_;
    const char* rule_ = "";
    std::vector<ContentProblem> problems_;
};

}  // namespace app
