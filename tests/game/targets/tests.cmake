list(APPEND TEST_EXTRA_LIBS game_mission game_weapon game_rig game_player engine_content engine_physics engine_anim
     engine_sdk engine_audio engine_render engine_platform engine_ui engine_prefs)
