list(APPEND TEST_EXTRA_LIBS game_mission game_range game_weapon game_player engine_content engine_physics engine_anim
     engine_sdk engine_audio engine_render engine_platform engine_ui engine_prefs)
set(TEST_GL_SUITES ScopeView)
