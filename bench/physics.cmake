list(APPEND BENCH_LIBS engine_physics PkgConfig::BULLET)
