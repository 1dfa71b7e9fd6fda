list(APPEND BENCH_LIBS app_common game_mission game_targets game_weapon game_player game_state engine_render
     engine_content engine_physics engine_audio engine_anim engine_prefs engine_ui engine_input)
