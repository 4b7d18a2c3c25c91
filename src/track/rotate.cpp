#include "track/rotate.h"

#include "platform/core/world.h"

void Rotate::Describe(eng::TypeBuilder<Rotate>& t) {
    t.Field("space", &Rotate::space)
        .Field("perSecond", &Rotate::perSecond)
        .Property("Space", &Rotate::Space, &Rotate::SetSpace)
        .Property("PerSecond", &Rotate::PerSecond, &Rotate::SetPerSecond);
}

void Rotate::OnFrame() {
    transform().Rotate(perSecond * world().time().deltaTime, space);
}
