#pragma once
// Components of the engine demo scene: a timed routine that copies a template, and a tween
// that pulses each copy. They show the engine at work before the game's levels exist.
#include "platform/core/reflect.h"
#include "platform/core/routine.h"

namespace eng {
class TypeRegistry;
}

namespace app {

// Every `interval` seconds of game time copies `prefab` at a random point within `spread`,
// up to `count` copies, logging each one.
class DemoSpawner : public eng::Component {
  public:
    eng::EntityRef prefab;
    float interval = 0.5f;
    int count = 5;
    eng::Vec3 spread{4, 0, 4};

    static void Describe(eng::TypeBuilder<DemoSpawner>& t);
    void OnFirstFrame() override;
    int spawned() const { return spawned_; }

  private:
    eng::Routine SpawnLoop();
    int spawned_ = 0;
};

// Grows from nothing to `scale` on enable, then pulses between the two sizes forever.
class DemoPulse : public eng::Component {
  public:
    float scale = 1.5f;
    float duration = 0.4f;

    static void Describe(eng::TypeBuilder<DemoPulse>& t);
    void OnEnable() override;

  private:
    void Grow(bool up);
};

void RegisterDemoTypes(eng::TypeRegistry& registry);

}  // namespace app
