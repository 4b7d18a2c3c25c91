#include "track/translate.h"

#include <cmath>

#include "platform/base/mathx.h"
#include "platform/core/describe.h"
#include "platform/core/world.h"

void Translate::Describe(eng::TypeBuilder<Translate>& t) {
    t.Field("PointA", &Translate::PointA)
        .Doc("one end of the slide")
        .Field("PointB", &Translate::PointB)
        .Doc("other end of the slide, also where it rests when switched off")
        .Field("speed", &Translate::speed)
        .Doc("seconds per leg; larger is slower")
        .Field("turnOff", &Translate::turnOff)
        .Doc("true: stops sliding and rests at PointB");
}

void Translate::OnFrame() {
    const eng::Entity* a = PointA.Get();
    const eng::Entity* b = PointB.Get();
    if (turnOff) {
        if (b) transform().SetPosition(b->transform().position());
        return;
    }
    if (!a || !b) return;
    const eng::Vec3 from = a->transform().position();
    const eng::Vec3 to = b->transform().position();
    // A slide with no leg time stands at its start instead of dividing by zero.
    float p = 0;
    if (speed != 0) {
        // Bounced in double: the game clock grows all level long and float would lose the phase.
        double r = std::fmod(world().time().time / static_cast<double>(speed), 2.0);
        if (r < 0) r += 2.0;
        p = eng::Clamp01(static_cast<float>(1.0 - std::fabs(r - 1.0)));
    }
    transform().SetPosition(from + (to - from) * p);
}
