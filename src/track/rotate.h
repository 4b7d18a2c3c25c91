/*
 * Holds a spin rate and the axes it applies to, and leaves the turning to the per-frame hook.
 */
#pragma once
// Spins its object at a constant rate.
#include "platform/core/field_traits.h"
#include "platform/core/reflect.h"
#include "platform/core/transform.h"

ENG_ENUM(eng::Space, {{"World", 0}, {"Self", 1}});

class Rotate : public eng::Component {
  public:
    static void Describe(eng::TypeBuilder<Rotate>& t);

    // This accessor hides the enum's name inside the class, so the type must be written eng::Space
    // here.
    eng::Space Space() const { return space; }
    void SetSpace(eng::Space value) { space = value; }
    eng::Vec3 PerSecond() const { return perSecond; }
    void SetPerSecond(eng::Vec3 value) { perSecond = value; }

    void OnFrame() override;

  private:
    eng::Space space = eng::Space::Self;
    eng::Vec3 perSecond{0};  // Euler degrees per second
};
