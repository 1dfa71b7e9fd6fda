# The range bot is part of the sniper-sim executable, which has no library of its own.
target_sources(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/app/sniper-sim/range_bot.cpp)
list(APPEND TEST_EXTRA_LIBS app_common)
