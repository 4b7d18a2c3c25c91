/*
 * Copies the weight template above a target point and returns the WeightDrop on the copy, which
 * handles its own contacts.
 */
#include "powers/weight_drop_launcher.h"

#include "platform/core/describe.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "powers/weight_drop.h"

void WeightDropLauncher::Describe(eng::TypeBuilder<WeightDropLauncher>& t) {
    t.Field("weightPrefab", &WeightDropLauncher::weightPrefab).Doc("weight template copied for each launch");
    t.Method("LaunchWeight", &WeightDropLauncher::LaunchWeight).Doc("drops a weight over the given point");
}

WeightDrop* WeightDropLauncher::LaunchWeight(eng::Vec3 targetPos) {
    const WeightDrop* prefab = weightPrefab.Get();
    if (!prefab) return nullptr;
    const eng::Entity& source = prefab->entity();
    // Only the template's rotation is used, not its position: a target of (3, 0, 8) puts the copy
    // at (3, 2, 8).
    eng::Entity& weight = world().Copy(source, targetPos + eng::Vec3(0, 2, 0), source.transform().rotation());
    return weight.Get<WeightDrop>();
}
