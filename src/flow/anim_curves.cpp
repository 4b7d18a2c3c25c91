/*
 * Hands out height curves from three scene-filled lists, by index or at random, through a shared
 * instance set at creation. The getters all pass through At or Random, so a bad index or an empty
 * list gives the same keyless curve in each family.
 */
#include "flow/anim_curves.h"

#include "flow/random_array_index_extension.h"
#include "platform/core/describe.h"

eng::Ref<AnimCurves> AnimCurves::instance;
float AnimCurves::jumpH = 0;

namespace {

const eng::Curve& At(const std::vector<eng::Curve>& family, int index) {
    // Static, because the function returns a reference that must outlive the call.
    static const eng::Curve none;
    // Negative values are caught before the cast to size_t, which would turn -1 into a huge index.
    if (index < 0 || index >= static_cast<int>(family.size())) return none;
    return family[static_cast<size_t>(index)];
}

const eng::Curve& Random(const std::vector<eng::Curve>& family) {
    if (family.empty()) return At(family, 0);
    // With three curves this asks for Range(0, 3), and the indexing relies on the upper bound
    // being left out: 0, 1 or 2.
    return family[static_cast<size_t>(eng::Rng().Range(0, static_cast<int>(family.size())))];
}

}  // namespace

void AnimCurves::Describe(eng::TypeBuilder<AnimCurves>& t) {
    t.Field("jumpHeight", &AnimCurves::jumpHeight).Doc("height of the jumps, shared by every jump, in units");
    t.Field("explosionCurves", &AnimCurves::explosionCurves)
        .Doc("height profiles of the blast throws, one drawn per throw");
    t.Field("jumpCurves", &AnimCurves::jumpCurves).Doc("height profiles of the jumps");
    t.Field("mineCurves", &AnimCurves::mineCurves)
        .Doc("height profiles of the mine throws, one drawn per throw");
}

void AnimCurves::OnCreate() {
    instance = this;
    // Copied once, so a later change to jumpHeight does not reach jumpH.
    jumpH = jumpHeight;
}

const eng::Curve& AnimCurves::GetExplosionCurve(int index) const {
    return At(explosionCurves, index);
}
const eng::Curve& AnimCurves::GetRandomExplosionCurve() const {
    return Random(explosionCurves);
}
const eng::Curve& AnimCurves::GetJumpCurve(int index) const {
    return At(jumpCurves, index);
}
const eng::Curve& AnimCurves::GetRandomJumpCurve() const {
    return Random(jumpCurves);
}
const eng::Curve& AnimCurves::GetMineCurve(int index) const {
    return At(mineCurves, index);
}
const eng::Curve& AnimCurves::GetRandomMineCurve() const {
    return Random(mineCurves);
}
