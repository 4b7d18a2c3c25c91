#pragma once
// Drops a copy of the weight template over the point the player touched.
#include "platform/base/types.h"
#include "platform/core/reflect.h"

class WeightDrop;

class WeightDropLauncher : public eng::Component {
  public:
    eng::Ref<WeightDrop> weightPrefab;  // template of the weight

    static void Describe(eng::TypeBuilder<WeightDropLauncher>& t);

    // A copy of the weight 2 units above targetPos, in its template's rotation; null without a
    // template.
    WeightDrop* LaunchWeight(eng::Vec3 targetPos);
};
