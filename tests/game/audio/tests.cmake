list(APPEND TEST_EXTRA_LIBS game_audio game_state engine_audio engine_prefs)
