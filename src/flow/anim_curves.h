#pragma once
// The scene's hand-shaped arcs: explosion throws, jumps and mines.
#include <vector>

#include "platform/base/curve.h"
#include "platform/core/reflect.h"

class AnimCurves : public eng::Component {
  public:
    static eng::Ref<AnimCurves> instance;
    static float jumpH;  // the scene's jump height, shared

    static void Describe(eng::TypeBuilder<AnimCurves>& t);

    void OnCreate() override;

    // An index outside the family, or a pick from an empty family, gives a curve without keys.
    const eng::Curve& GetExplosionCurve(int index) const;
    const eng::Curve& GetRandomExplosionCurve() const;
    const eng::Curve& GetJumpCurve(int index) const;
    const eng::Curve& GetRandomJumpCurve() const;
    const eng::Curve& GetMineCurve(int index) const;
    const eng::Curve& GetRandomMineCurve() const;

  private:
    float jumpHeight = 0;
    std::vector<eng::Curve> explosionCurves;
    std::vector<eng::Curve> jumpCurves;
    std::vector<eng::Curve> mineCurves;
};
