# Third-party libraries for the web build (emscripten).
#
# SDL2, Bullet, SQLite and zlib are compiled here from Debian's source packages at the versions
# the desktop build links against (scripts/web_sources.sh fetches them once); nlohmann-json,
# glm and stb are header-only and come from the desktop packages' headers. Nothing is fetched
# at build time: emscripten's own ports download from the internet, so none is used.
#
# Defines the same targets the desktop build gets from find_package and pkg-config, so the
# engine's CMakeLists are the same for both builds.

set(SNIPER_WEB_SOURCES "" CACHE PATH "Folder scripts/web_sources.sh filled (default ~/.cache/sniper-web/src)")
if(NOT SNIPER_WEB_SOURCES)
  if(DEFINED ENV{SNIPER_WEB_SOURCES} AND NOT "$ENV{SNIPER_WEB_SOURCES}" STREQUAL "")
    set(SNIPER_WEB_SOURCES "$ENV{SNIPER_WEB_SOURCES}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(SNIPER_WEB_SOURCES "$ENV{XDG_CACHE_HOME}/sniper-web/src")
  else()
    set(SNIPER_WEB_SOURCES "$ENV{HOME}/.cache/sniper-web/src")
  endif()
endif()
foreach(lib sdl2 bullet sqlite3 zlib)
  if(NOT EXISTS "${SNIPER_WEB_SOURCES}/${lib}.version")
    message(FATAL_ERROR "web build: no ${lib} sources in ${SNIPER_WEB_SOURCES}; run scripts/web_sources.sh "
                        "(or scripts/web.sh, which does) first")
  endif()
  file(STRINGS "${SNIPER_WEB_SOURCES}/${lib}.version" ver LIMIT_COUNT 1)
  message(STATUS "web build: ${lib} from Debian source ${ver}")
endforeach()

# Everything runs with threads (the sound recipes render on workers), so every object file,
# ours and the libraries', is compiled for shared memory.
add_compile_options(-pthread)
add_link_options(-pthread)
# The code catches exceptions (JSON parsing among others): the browser's own wasm exceptions,
# smaller and faster than emscripten's JavaScript ones.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# A coroutine that hands over to the next one (symmetric transfer) compiles to a tail call.
add_compile_options(-mtail-call)
add_link_options(-mtail-call)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The web compiler's C++ library lacks a few C++20 pieces the code uses (cmake/web/compat).
include_directories(SYSTEM BEFORE "${CMAKE_CURRENT_LIST_DIR}/compat")
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# Header-only libraries: only their own folders, never /usr/include (the host's C library
# headers must not be seen by the web compiler).
set(web_include "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${web_include}")
foreach(dir nlohmann glm stb)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "web build: /usr/include/${dir} is missing (scripts/setup.sh installs it)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${web_include}/${dir}" SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${web_include}")
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm SYSTEM INTERFACE "${web_include}")
# stb is reached through the include root the modules already have for glm.

# zlib (the screenshot writer's compression).
set(zlib_dir "${SNIPER_WEB_SOURCES}/zlib")
add_library(web_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c
  ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c ${zlib_dir}/trees.c
  ${zlib_dir}/uncompr.c ${zlib_dir}/zutil.c)
target_include_directories(web_zlib SYSTEM PUBLIC "${zlib_dir}")
target_compile_definitions(web_zlib PRIVATE HAVE_UNISTD_H)
add_library(ZLIB::ZLIB ALIAS web_zlib)
# find_package(ZLIB) in the modules finds this target (cmake/web/modules/FindZLIB.cmake).
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/modules")

# SQLite from its single-file build. No WAL: it needs shared memory the browser's file system
# lacks; the store falls back to the rollback journal by itself.
set(sqlite_dir "${SNIPER_WEB_SOURCES}/sqlite3")
add_library(web_sqlite3 STATIC "${sqlite_dir}/sqlite3.c")
target_include_directories(web_sqlite3 SYSTEM PUBLIC "${sqlite_dir}")
target_compile_definitions(web_sqlite3 PRIVATE SQLITE_OMIT_WAL SQLITE_OMIT_LOAD_EXTENSION SQLITE_THREADSAFE=1
                                               SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
add_library(SQLite::SQLite3 ALIAS web_sqlite3)

# Bullet: collision, dynamics and its maths, each from its one-file build.
set(bullet_dir "${SNIPER_WEB_SOURCES}/bullet/src")
add_library(web_bullet STATIC
  "${bullet_dir}/btLinearMathAll.cpp" "${bullet_dir}/btBulletCollisionAll.cpp" "${bullet_dir}/btBulletDynamicsAll.cpp")
target_include_directories(web_bullet SYSTEM PUBLIC "${bullet_dir}")
target_compile_options(web_bullet PRIVATE -w)
add_library(PkgConfig::BULLET ALIAS web_bullet)

# SDL2 with its own build, static, threads on (audio and timers), nothing installed.
set(SDL_SHARED OFF CACHE BOOL "" FORCE)
set(SDL_STATIC ON CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
set(SDL_PTHREADS ON CACHE BOOL "" FORCE)
set(SDL2_DISABLE_INSTALL ON CACHE BOOL "" FORCE)
set(SDL2_DISABLE_UNINSTALL ON CACHE BOOL "" FORCE)
set(SDL2_DISABLE_SDL2MAIN ON CACHE BOOL "" FORCE)
add_subdirectory("${SNIPER_WEB_SOURCES}/sdl2" "${CMAKE_BINARY_DIR}/web-deps/sdl2" EXCLUDE_FROM_ALL)
add_library(web_sdl2 INTERFACE)
target_link_libraries(web_sdl2 INTERFACE SDL2-static)
# The desktop includes <SDL.h> from the SDL2 folder, as pkg-config sets it up.
target_include_directories(web_sdl2 SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/web-deps/sdl2/include/SDL2"
                                                     "${CMAKE_BINARY_DIR}/web-deps/sdl2/include")
add_library(PkgConfig::SDL2 ALIAS web_sdl2)

# WebGL 2 is the browser's; the link options in cmake/web/app.cmake ask for it.
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::EGL INTERFACE IMPORTED GLOBAL)
