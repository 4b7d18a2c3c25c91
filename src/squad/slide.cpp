#include "squad/slide.h"

Slide::Slide() = default;

void Slide::Describe(eng::TypeBuilder<Slide>& t) {
    t.Field("moveSpeed", &Slide::moveSpeed)
        .Field("moveDirection", &Slide::moveDirection)
        .Field("AxisLimit", &Slide::AxisLimit)
        .Field("touchRate", &Slide::touchRate)
        .Field("camHolder", &Slide::camHolder)
        .Field("pivotSecond", &Slide::pivotSecond)
        .Field("followZ", &Slide::followZ)
        .Field("offsetZ", &Slide::offsetZ)
        .Field("offsetX", &Slide::offsetX)
        .Property("MustStop", &Slide::MustStop, &Slide::SetMustStop)
        .Property("diff", &Slide::Diff)
        .Property("isInInterSection", &Slide::IsInInterSection)
        .Property("hasBeenSet", &Slide::HasBeenSet);
}

void Slide::OnCreate() {}
void Slide::OnFirstFrame() {}
void Slide::OnFrame() {}
void Slide::Turn(eng::Transform&) {}
void Slide::TurnFinish(AfterTurnAxis, eng::Vec3) {}
float Slide::ClampDiff(float d) const {
    return d;
}
