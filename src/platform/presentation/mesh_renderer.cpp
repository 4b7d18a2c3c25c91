#include "platform/presentation/mesh_renderer.h"

#include "platform/core/entity.h"

namespace eng {

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("shape", &MeshRenderer::shape)
        .Field("size", &MeshRenderer::size, AtLeast(0))
        .Field("center", &MeshRenderer::center)
        .Field("color", &MeshRenderer::color)
        .Method("SetColor", &MeshRenderer::SetColor);
}

bool MeshRenderer::visible() const {
    return enabled() && entity().activeInHierarchy() && !entity().isTemplate();
}

}  // namespace eng
