/*
 * Spins its object steadily by adding a small turn each frame, about the axes that space selects.
 */
#include "track/rotate.h"

#include "platform/core/describe.h"
#include "platform/core/world.h"

void Rotate::Describe(eng::TypeBuilder<Rotate>& t) {
    t.Field("space", &Rotate::space)
        .Doc("Self: spins about the object's own axes; World: about the world's")
        .Field("perSecond", &Rotate::perSecond)
        .Doc("spin per second about each axis, in degrees")
        .Property("Space", &Rotate::Space, &Rotate::SetSpace)
        .Doc("Self or World axes, as the field")
        .Property("PerSecond", &Rotate::PerSecond, &Rotate::SetPerSecond)
        .Doc("spin per second about each axis, in degrees, as the field");
}

void Rotate::OnFrame() {
    // Scaling by the frame time keeps the spin independent of the frame rate: 90 degrees per
    // second over a 0.02 second frame turns 1.8 degrees.
    transform().Rotate(perSecond * world().time().deltaTime, space);
}
