#include "game_types.h"

#include "platform/reflect.h"
#include "squad/animation_manager.h"
#include "squad/follower.h"
#include "squad/formation.h"
#include "squad/player_fire_range_object.h"
#include "squad/player_turn.h"
#include "squad/rotate_in_turn.h"
#include "squad/slide.h"
#include "squad/turn.h"

namespace game {

void RegisterGameTypes(eng::TypeRegistry& registry) {
    // squad
    registry.Register<AnimationManager>();
    registry.Register<Follower>();
    registry.Register<Formation>();
    registry.Register<PlayerFireRangeObject>();
    registry.Register<PlayerTurn>();
    registry.Register<RotateInTurn>();
    registry.Register<Slide>();
    registry.Register<Turn>();
}

}  // namespace game
