list(APPEND TEST_EXTRA_LIBS engine_content)
