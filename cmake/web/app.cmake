# The web page: `sniper` linked for the browser into the build folder's top (index.html,
# sniper.js, sniper.wasm, sniper.data, sniper.worker.js), ready to serve as it is
# (scripts/web.sh serves it with the headers shared memory needs).
#
# The content folder and the two DejaVu faces are packed into sniper.data at the paths the
# desktop reads them from; saved settings and progress live in the browser's IndexedDB
# (web/pre.js mounts it before main runs).
if(NOT TARGET sniper)
  return()
endif()

set(web_fonts /usr/share/fonts/truetype/dejavu)
foreach(face DejaVuSans.ttf DejaVuSans-Bold.ttf)
  if(NOT EXISTS "${web_fonts}/${face}")
    message(FATAL_ERROR "web build: ${web_fonts}/${face} is missing (scripts/setup.sh installs fonts-dejavu-core)")
  endif()
endforeach()

# Sound recipes render on up to 8 workers, scenes and the bold font face prepare on one each,
# the remote configuration waits on one: the pool is made before main so none of them waits
# for a worker to start (a new one only starts once the page's event loop runs again).
set(SNIPER_WEB_THREADS 12 CACHE STRING "Web workers made before the game starts")

set_target_properties(sniper PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}" SUFFIX ".js")
target_link_options(sniper PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=268435456 -sMAXIMUM_MEMORY=2147483648
  -sPTHREAD_POOL_SIZE=${SNIPER_WEB_THREADS} -sDEFAULT_PTHREAD_STACK_SIZE=4194304
  -sENVIRONMENT=web,worker -sFORCE_FILESYSTEM=1 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','UTF8ToString']"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans.ttf@${web_fonts}/DejaVuSans.ttf"
  "SHELL:--preload-file ${web_fonts}/DejaVuSans-Bold.ttf@${web_fonts}/DejaVuSans-Bold.ttf")
# The content is packed at link time: a changed file relinks the page.
file(GLOB_RECURSE web_content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set_property(TARGET sniper APPEND PROPERTY LINK_DEPENDS ${web_content} "${CMAKE_SOURCE_DIR}/web/pre.js")

# The page around the canvas.
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/index.html"
  COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_BINARY_DIR}/index.html"
  DEPENDS "${CMAKE_SOURCE_DIR}/web/index.html")
add_custom_target(web_page DEPENDS "${CMAKE_BINARY_DIR}/index.html")
add_dependencies(sniper web_page)
