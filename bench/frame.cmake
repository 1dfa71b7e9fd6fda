list(APPEND BENCH_LIBS app_common engine_render engine_platform)
