list(APPEND BENCH_LIBS engine_anim engine_core)
