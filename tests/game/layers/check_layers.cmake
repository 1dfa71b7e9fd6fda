# Fails when a file of game/ includes a header of a module on a higher layer, or of another
# module on its own layer.
#
# The layers are read from the block between "<!-- layers -->" and "<!-- /layers -->" in
# game/README.md: one line per layer, top first, the layer's modules as `name` words, e.g.
#     top:    `mission` `frontend`
# A module may include its own headers and those of every module on a lower line.
#
#   cmake -DSOURCE_DIR=<repository> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: pass -DSOURCE_DIR=<repository>")
endif()

file(READ "${SOURCE_DIR}/game/README.md" readme)
string(FIND "${readme}" "<!-- layers -->" begin)
string(FIND "${readme}" "<!-- /layers -->" end)
if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
  message(FATAL_ERROR "check_layers: game/README.md has no <!-- layers --> block")
endif()
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${readme}" ${begin} ${length} block)
string(REPLACE "\n" ";" lines "${block}")

# Number the layers from the top line down; a larger number is a lower layer.
set(rank 0)
set(modules "")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "`[a-z_]+`" names "${line}")
  if(NOT names)
    continue()
  endif()
  math(EXPR rank "${rank} + 1")
  foreach(n IN LISTS names)
    string(REPLACE "`" "" n "${n}")
    if(DEFINED layer_${n})
      message(FATAL_ERROR "check_layers: module '${n}' is on two layers of game/README.md")
    endif()
    set(layer_${n} ${rank})
    list(APPEND modules ${n})
  endforeach()
endforeach()

# Every folder of game/ must have its layer.
file(GLOB entries RELATIVE "${SOURCE_DIR}/game" "${SOURCE_DIR}/game/*")
foreach(e IN LISTS entries)
  if(IS_DIRECTORY "${SOURCE_DIR}/game/${e}" AND NOT DEFINED layer_${e})
    message(SEND_ERROR "check_layers: game/${e} has no layer in game/README.md")
  endif()
endforeach()

set(bad 0)
file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/game/*.h" "${SOURCE_DIR}/game/*.cpp")
foreach(f IN LISTS files)
  string(REGEX REPLACE "^game/([^/]+)/.*" "\\1" from "${f}")
  if(NOT DEFINED layer_${from})
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${f}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]game/")
  foreach(inc IN LISTS includes)
    string(REGEX REPLACE ".*[\"<]game/([^/]+)/.*" "\\1" to "${inc}")
    if(to STREQUAL from)
      continue()
    endif()
    if(NOT DEFINED layer_${to})
      message(SEND_ERROR "check_layers: ${f} includes game/${to}, which has no layer")
      math(EXPR bad "${bad} + 1")
    elseif(NOT layer_${to} GREATER layer_${from})
      string(STRIP "${inc}" inc)
      message(SEND_ERROR "check_layers: ${f} (${from}) includes a module that is not below it: ${inc}")
      math(EXPR bad "${bad} + 1")
    endif()
  endforeach()
endforeach()

if(bad GREATER 0)
  message(FATAL_ERROR "check_layers: ${bad} include(s) against the layers of game/README.md")
endif()
list(LENGTH files count)
message(STATUS "check_layers: ${count} files of game/ follow the layers")
