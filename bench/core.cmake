list(APPEND BENCH_LIBS engine_core engine_content)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/bench_core.cpp PROPERTIES
  COMPILE_OPTIONS "-fno-devirtualize-speculatively;-fno-devirtualize")
