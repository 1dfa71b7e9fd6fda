list(APPEND BENCH_LIBS engine_render engine_platform)
