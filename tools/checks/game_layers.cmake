# The game's rooms (src/<room>/) and the headers of other rooms each may include. The runner's
# rooms reach each other mostly through the singletons of the game's managers (GameManager, GameData,
# ObjectPooler, UI_Manager, CameraManager, Formation, ...) and a few shared types (enums, pooled
# objects, the squad member and the enemy bases); every such link is listed here, so a new one is a
# decision. No room includes src/app/; the sandbox and the camera include only the engine.
# Run by CTest: cmake -DROOT=<repo> -P game_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(rooms camera enemies flow powers sandbox squad track ui weapons)
set(allowed_camera
)
set(allowed_enemies
    flow/anim_curves.h
    flow/game_data.h  # GameData::instance (squad and enemy lists)
    flow/game_enums.h
    flow/game_manager.h  # GameManager::instance
    flow/i_pooled_object.h
    flow/object_pooler.h  # ObjectPooler::instance
    flow/random_array_index_extension.h
    flow/save_or_load_manager.h  # SaveOrLoadManager::instance
    powers/super_power_slider.h
    squad/animation_manager.h
    squad/player_base.h
    ui/hud_page.h
    ui/run_cues.h  # RunCues::NoteHarm (what hurt a member, for the lose page)
    ui/ui_manager.h  # UI_Manager::instance
)
set(allowed_flow
    camera/camera_manager.h  # CameraManager::instance
    enemies/enemy_base.h
    enemies/enemy_sight.h
    powers/hell_blade_launcher.h
    powers/missile_launcher.h
    powers/super_power_slider.h
    powers/timber_launcher.h
    powers/weight_drop_launcher.h
    squad/animation_manager.h
    squad/formation.h  # Formation::instance
    squad/player_base.h
    ui/hud_page.h
    ui/ui_manager.h  # UI_Manager::instance
    ui/win_page.h
    weapons/gun_base.h
    weapons/min_gun.h
)
set(allowed_powers
    camera/camera_manager.h  # CameraManager::instance
    enemies/enemy_base.h
    enemies/titan_enemy.h
    flow/game_enums.h
    flow/game_manager.h  # GameManager::instance
    squad/slide.h
)
set(allowed_sandbox
)
set(allowed_squad
    camera/camera_manager.h  # CameraManager::instance
    enemies/enemy_base.h
    enemies/enemy_sight.h
    enemies/spawn_manager.h  # SpawnManager::instance
    flow/game_data.h  # GameData::instance (squad and enemy lists)
    flow/game_enums.h
    flow/game_manager.h  # GameManager::instance
    flow/i_pooled_object.h
    flow/object_pooler.h  # ObjectPooler::instance
    flow/random_array_index_extension.h
    powers/super_power_slider.h
    track/angle_rotate.h
    ui/hud_page.h
    ui/lose_page.h
    ui/ui_manager.h  # UI_Manager::instance
    weapons/gun_base.h
)
set(allowed_track
    camera/camera_manager.h  # CameraManager::instance
    enemies/enemy_base.h
    enemies/spawn_manager.h  # SpawnManager::instance
    enemies/titan_enemy.h
    flow/anim_curves.h
    flow/game_data.h  # GameData::instance (squad and enemy lists)
    flow/game_enums.h
    flow/game_manager.h  # GameManager::instance
    squad/formation.h  # Formation::instance
    squad/i_turn.h
    squad/player_base.h
    ui/run_cues.h  # RunCues::NoteHarm (what hurt a member, for the lose page)
)
set(allowed_ui
    enemies/enemy_base.h
    flow/game_data.h  # GameData::instance (squad and enemy lists)
    flow/game_enums.h
    flow/game_manager.h  # GameManager::instance
    flow/level_manager.h  # LevelManager::instance
    flow/save_or_load_manager.h  # SaveOrLoadManager::instance
    powers/super_power_slider.h
    squad/player_base.h  # the run's cues watch the squad
    squad/turn.h
    track/end_point.h
    track/shield_upgrade.h  # the run's cues see pickups and gates used up
    track/upgrade_gate.h
    weapons/gun_data.h
    weapons/gun_upgrade.h
)
set(allowed_weapons
    enemies/enemy_base.h
    flow/anim_curves.h
    flow/game_data.h  # GameData::instance (squad and enemy lists)
    flow/game_enums.h
    flow/game_manager.h  # GameManager::instance
    flow/i_pooled_object.h
    flow/object_pooler.h  # ObjectPooler::instance
    squad/player_base.h
    squad/slide.h
)

set(problems 0)
foreach(room ${rooms})
    file(GLOB_RECURSE files "${ROOT}/src/${room}/*.h" "${ROOT}/src/${room}/*.cpp")
    foreach(file ${files})
        file(RELATIVE_PATH rel "${ROOT}/src" "${file}")
        file(STRINGS "${file}" includes REGEX "^#include \"")
        foreach(line ${includes})
            string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" target "${line}")
            string(REGEX MATCH "^[^/]+" to "${target}")
            if(to STREQUAL "platform" OR to STREQUAL room OR target STREQUAL "game_types.h")
                continue()
            endif()
            if(to STREQUAL "app")
                message("${rel}: includes ${target}; the game never includes the application")
                math(EXPR problems "${problems} + 1")
            elseif(to IN_LIST rooms AND NOT target IN_LIST allowed_${room})
                message("${rel}: includes ${target}, a link ${room}/ does not list (tools/checks/game_layers.cmake)")
                math(EXPR problems "${problems} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()
if(problems GREATER 0)
    message(FATAL_ERROR "${problems} include(s) break the game's rooms")
endif()
message("game rooms: every link between rooms is a listed one")
