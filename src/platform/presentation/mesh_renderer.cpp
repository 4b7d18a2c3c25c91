/*
 * Registers the shape's fields for scenes and scripts, and decides whether it is drawn.
 */
#include "platform/presentation/mesh_renderer.h"

#include "platform/core/describe.h"
#include "platform/core/entity.h"

namespace eng {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("shape", &MeshRenderer::shape)
        .Doc("Box, Sphere, Capsule, Cylinder or Plane")
        .Field("size", &MeshRenderer::size, AtLeast(0))
        .Doc("extent of the shape in the object's units, before its scale")
        .Field("center", &MeshRenderer::center)
        .Doc("middle of the shape in the object's frame, in units")
        .Field("color", &MeshRenderer::color)
        .Doc("colour of the shape [r, g, b, a]")
        .Method("SetColor", &MeshRenderer::SetColor)
        .Doc("recolours the shape (a hit tint, for instance)");
}

// Reads the state afresh on each call and stores nothing, so a change to the flag, to a parent's
// activity or to the template mark shows at the next call.
bool MeshRenderer::visible() const {
    return enabled() && entity().activeInHierarchy() && !entity().isTemplate();
}

}  // namespace eng
