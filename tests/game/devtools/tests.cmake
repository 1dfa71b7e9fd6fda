list(APPEND TEST_EXTRA_LIBS engine_input engine_content)
