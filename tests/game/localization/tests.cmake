list(APPEND TEST_EXTRA_LIBS engine_ui engine_prefs)
