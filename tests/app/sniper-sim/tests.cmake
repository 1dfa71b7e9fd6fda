# The range bot is part of the sniper-sim executable, which has no library of its own.
target_sources(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/app/sniper-sim/range_bot.cpp)
list(APPEND TEST_EXTRA_LIBS app_common)

# The whole flow (first run, consent, menu, missions won and lost, the shop, quitting, the
# second run) played through the UI by the simulator, on three seeds.
foreach(seed 1 2 3)
  add_test(NAME sniper_sim_flow_seed_${seed} COMMAND sniper-sim --flow --seed ${seed})
endforeach()
