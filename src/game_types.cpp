#include "game_types.h"

#include "platform/reflect.h"
#include "powers/super_power_slider.h"
#include "squad/animation_manager.h"
#include "squad/follower.h"
#include "squad/formation.h"
#include "squad/player_fire_range_object.h"
#include "squad/player_turn.h"
#include "squad/rotate_in_turn.h"
#include "squad/slide.h"
#include "squad/turn.h"
#include "ui/animation_controller.h"
#include "ui/hud_page.h"
#include "ui/loading_page.h"
#include "ui/lose_page.h"
#include "ui/menu_page.h"
#include "ui/pause_page.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"

namespace game {

void RegisterGameTypes(eng::TypeRegistry& registry) {
    // powers
    registry.Register<SuperPower_Slider>();
    // squad
    registry.Register<AnimationManager>();
    registry.Register<Follower>();
    registry.Register<Formation>();
    registry.Register<PlayerFireRangeObject>();
    registry.Register<PlayerTurn>();
    registry.Register<RotateInTurn>();
    registry.Register<Slide>();
    registry.Register<Turn>();
    // ui
    registry.Register<AnimationController>();
    registry.Register<HUDPage>();
    registry.Register<LoadingPage>();
    registry.Register<LosePage>();
    registry.Register<MenuPage>();
    registry.Register<PausePage>();
    registry.Register<KT::UI::UI_Manager>();
    registry.Register<WinPage>();
}

}  // namespace game
