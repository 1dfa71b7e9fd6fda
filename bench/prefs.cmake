list(APPEND BENCH_LIBS engine_prefs SQLite::SQLite3)
