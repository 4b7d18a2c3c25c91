/*
 * Hands the game's classes to the engine's type registry in a single function, grouped by the
 * source folder they come from. The long include list exists for that function: a class has to be
 * declared here before it can be named as a template argument. Nothing is created or run by the
 * classes themselves at this point; the function only passes their types on to the registry it is
 * given.
 */
#include "game_types.h"

#include "camera/camera_controller.h"
#include "camera/camera_manager.h"
#include "camera/camera_shake.h"
#include "enemies/dynamic_spawn_point.h"
#include "enemies/dynamic_spawner.h"
#include "enemies/enemy_list.h"
#include "enemies/enemy_sight.h"
#include "enemies/enemy_spawner.h"
#include "enemies/invation_data.h"
#include "enemies/normal_enemy.h"
#include "enemies/sink_when_dead.h"
#include "enemies/skinned_mesh_renderer.h"
#include "enemies/spawn_manager.h"
#include "enemies/static_spawn_point.h"
#include "enemies/titan_enemy.h"
#include "enemies/trigger_dynamic_spawn.h"
#include "flow/anim_curves.h"
#include "flow/game_data.h"
#include "flow/game_manager.h"
#include "flow/inert_components.h"
#include "flow/level_manager.h"
#include "flow/object_pooler.h"
#include "flow/save_or_load_manager.h"
#include "flow/shoot_for_cpi_video.h"
#include "platform/core/reflect.h"
#include "powers/hell_blade.h"
#include "powers/hell_blade_launcher.h"
#include "powers/missile.h"
#include "powers/missile_launcher.h"
#include "powers/super_power_slider.h"
#include "powers/timber.h"
#include "powers/timber_launcher.h"
#include "powers/weight_drop.h"
#include "powers/weight_drop_launcher.h"
#include "sandbox/build_button.h"
#include "sandbox/building_placement.h"
#include "sandbox/dynamic_obstacle.h"
#include "sandbox/grid.h"
#include "sandbox/ground_sense.h"
#include "sandbox/path_request_manager.h"
#include "sandbox/pathfinding.h"
#include "sandbox/rts_cam.h"
#include "sandbox/selection_manager.h"
#include "sandbox/unit.h"
#include "sandbox/unit_manager.h"
#include "squad/animation_manager.h"
#include "squad/follower.h"
#include "squad/formation.h"
#include "squad/player_fire_range_object.h"
#include "squad/player_turn.h"
#include "squad/rotate_in_turn.h"
#include "squad/slide.h"
#include "squad/turn.h"
#include "track/angle_rotate.h"
#include "track/bomb_trigger.h"
#include "track/bumper.h"
#include "track/end_point.h"
#include "track/enemy_turn.h"
#include "track/explosion.h"
#include "track/grand_piano.h"
#include "track/hostage.h"
#include "track/jump.h"
#include "track/parkour.h"
#include "track/piano_trigger.h"
#include "track/rotate.h"
#include "track/shield_upgrade.h"
#include "track/speed_modifier_collider.h"
#include "track/squash.h"
#include "track/target_modifier_collider.h"
#include "track/titan_turn.h"
#include "track/translate.h"
#include "track/trap.h"
#include "track/upgrade_gate.h"
#include "ui/animation_controller.h"
#include "ui/game_settings.h"
#include "ui/hud_page.h"
#include "ui/level_label.h"
#include "ui/level_progress.h"
#include "ui/loading_page.h"
#include "ui/lose_page.h"
#include "ui/menu_page.h"
#include "ui/meter_compact.h"
#include "ui/pause_page.h"
#include "ui/run_cues.h"
#include "ui/run_record.h"
#include "ui/run_summary.h"
#include "ui/steer_hint.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"
#include "weapons/bazooka_bullet.h"
#include "weapons/bullet_particle.h"
#include "weapons/gun_data.h"
#include "weapons/gun_upgrade.h"
#include "weapons/min_bullet.h"
#include "weapons/min_gun.h"
#include "weapons/normal_bullet.h"
#include "weapons/normal_gun.h"

namespace game {

// Adding a class takes two edits, its header above and a line in the matching group. Names are
// looked up from inside namespace game, which reaches classes declared at global scope, such as
// LevelManager. A class of the same name declared in namespace game would be found first and
// registered instead, which matters for short names such as Grid, Unit or Turn.
void RegisterGameTypes(eng::TypeRegistry& registry) {
    // camera
    registry.Register<CameraController>();
    registry.Register<CameraManager>();
    registry.Register<CameraShake>();
    // enemies
    registry.Register<Dynamic_Spawner>();
    registry.Register<DynamicSpawnPoint>();
    registry.Register<Enemy_Spawner>();
    registry.Register<EnemyList>();
    registry.Register<EnemySight>();
    registry.Register<InvationData>();
    registry.Register<Normal_Enemy>();
    registry.Register<SinkWhenDead>();
    registry.Register<SkinnedMeshRenderer>();
    registry.Register<SpawnManager>();
    registry.Register<StaticSpawnPoint>();
    registry.Register<Titan_Enemy>();
    registry.Register<TriggerDynamicSpawn>();
    // flow
    registry.Register<AnimCurves>();
    // Comes from inert_components.h together with TestCompression. Neither adds a field or a
    // Describe of its own, but scenes carry both, so an absence of behaviour is no reason to drop
    // these lines.
    registry.Register<Extensions>();
    // The squad-wide commands of GameManager take their member list from this class and do nothing
    // without an instance.
    registry.Register<GameData>();
    registry.Register<GameManager>();
    registry.Register<LevelManager>();
    // Its nested Pool struct has a Describe as well but gets no line here: it is a plain value
    // inside the pools field, not a component.
    registry.Register<ObjectPooler>();
    // LevelManager depends on an instance of this class in the scene; without one it logs an error
    // and neither loads nor stores a level.
    registry.Register<SaveOrLoadManager>();
    registry.Register<ShootForCPIVideo>();
    registry.Register<TestCompression>();
    // powers
    registry.Register<HellBlade>();
    // The launchers are listed beside the things they are named for, since GameManager holds
    // references to launchers and asks them to launch.
    registry.Register<HellBladeLauncher>();
    registry.Register<Missile>();
    registry.Register<MissileLauncher>();
    // The meter that GameManager switches on and off while a strike is armed, reached through
    // HUDPage.
    registry.Register<SuperPower_Slider>();
    registry.Register<Timber>();
    registry.Register<TimberLauncher>();
    registry.Register<WeightDrop>();
    registry.Register<WeightDropLauncher>();
    // squad
    registry.Register<AnimationManager>();
    registry.Register<Follower>();
    // GameManager::MultipleForces gets both its spawn cap and its new followers from this class.
    registry.Register<Formation>();
    registry.Register<PlayerFireRangeObject>();
    registry.Register<PlayerTurn>();
    registry.Register<RotateInTurn>();
    registry.Register<Slide>();
    registry.Register<Turn>();
    // track
    registry.Register<AngleRotate>();
    registry.Register<BombTrigger>();
    registry.Register<Bumper>();
    registry.Register<EndPoint>();
    registry.Register<EnemyTurn>();
    registry.Register<Explosion>();
    registry.Register<GrandPiano>();
    registry.Register<Hostage>();
    registry.Register<Jump>();
    registry.Register<Parkour>();
    registry.Register<PianoTrigger>();
    registry.Register<Rotate>();
    registry.Register<ShieldUpgrade>();
    registry.Register<SpeedModifierCollider>();
    registry.Register<Squash>();
    registry.Register<TargetModifierCollider>();
    registry.Register<TitanTurn>();
    registry.Register<Translate>();
    registry.Register<Trap>();
    registry.Register<UpgradeGate>();
    // ui
    registry.Register<AnimationController>();
    registry.Register<HUDPage>();
    registry.Register<LevelLabel>();
    registry.Register<LevelProgress>();
    registry.Register<LoadingPage>();
    registry.Register<LosePage>();
    registry.Register<MenuPage>();
    registry.Register<MeterCompact>();
    registry.Register<PausePage>();
    // ClickSound has no header under its own name, and neither has SettingsToggle below; both are
    // declared by way of the other includes. Check where they come from before removing an include
    // that seems to have no matching line.
    registry.Register<ClickSound>();
    registry.Register<RunCues>();
    registry.Register<SettingsToggle>();
    registry.Register<SteerHint>();
    registry.Register<RunRecord>();
    registry.Register<RunSummary>();
    // The one class here that needs a qualified name, because it lives in KT::UI, outside the
    // scopes searched from namespace game.
    registry.Register<KT::UI::UI_Manager>();
    registry.Register<WinPage>();
    // weapons
    registry.Register<Bazooka_Bullet>();
    registry.Register<BulletParticle>();
    registry.Register<GunData>();
    registry.Register<GunUpgrade>();
    registry.Register<Min_Bullet>();
    // AddMin looks for exactly this class, or one derived from it, when it adds ammo. Gun_Base,
    // through which the other squad commands reach a gun, has no line of its own.
    registry.Register<Min_Gun>();
    registry.Register<Normal_Bullet>();
    registry.Register<Normal_Gun>();
    // sandbox
    registry.Register<BuildButton>();
    registry.Register<BuildingPlacement>();
    registry.Register<DynamicObstacle>();
    registry.Register<Grid>();
    registry.Register<GroundSense>();
    registry.Register<Pathfinding>();
    registry.Register<PathRequestManager>();
    registry.Register<RTSCam>();
    registry.Register<SelectionManager>();
    registry.Register<Unit>();
    registry.Register<UnitManager>();
}

}  // namespace game
