/*
 * Describes the spawner's two own fields on top of those of its base.
 */
#include "enemies/dynamic_spawner.h"

#include "platform/core/describe.h"

void Dynamic_Spawner::Describe(eng::TypeBuilder<Dynamic_Spawner>& t) {
    // Brings in the description of the inherited part.
    t.Base<Spawner_Base>();
    t.Field("limitRangeForSpawn", &Dynamic_Spawner::limitRangeForSpawn).Doc("kept for the scene");
    t.Field("otherLimitSpawn", &Dynamic_Spawner::otherLimitSpawn).Doc("kept for the scene");
}
