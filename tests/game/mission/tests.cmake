list(APPEND TEST_EXTRA_LIBS app_common game_range game_targets game_weapon game_player game_audio game_services engine_content
     engine_physics engine_anim engine_sdk engine_audio engine_render engine_platform engine_ui engine_input engine_prefs)
set(TEST_GL_SUITES MissionScope)
