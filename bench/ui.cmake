list(APPEND BENCH_LIBS engine_ui)
