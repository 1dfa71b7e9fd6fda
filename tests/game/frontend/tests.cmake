list(APPEND TEST_EXTRA_LIBS game_localization game_devtools game_player game_services game_audio engine_content
     engine_render engine_audio engine_ui engine_input engine_prefs engine_anim engine_sdk engine_platform)
