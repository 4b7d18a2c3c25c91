/*
 * Exposes the skin's material colours to the scene; Enemy_Base::SetSkin overwrites them with one
 * colour.
 */
#include "enemies/skinned_mesh_renderer.h"

#include "platform/core/describe.h"

void SkinnedMeshRenderer::Describe(eng::TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Field("materials", &SkinnedMeshRenderer::materials)
        .Doc("colour of each material of the skin, in material order");
}
