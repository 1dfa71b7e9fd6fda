# The web build's zlib is compiled from source (cmake/web/deps.cmake); this stands in for
# CMake's own FindZLIB so the modules' find_package(ZLIB) finds that target.
if(TARGET ZLIB::ZLIB)
  set(ZLIB_FOUND TRUE)
  set(ZLIB_LIBRARIES ZLIB::ZLIB)
else()
  set(ZLIB_FOUND FALSE)
  if(ZLIB_FIND_REQUIRED)
    message(FATAL_ERROR "web build: ZLIB::ZLIB is not defined (cmake/web/deps.cmake)")
  endif()
endif()
