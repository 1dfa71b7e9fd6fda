# The game's window on a private X server (Xvfb), driven with XTest events as a person's
# mouse and keyboard would drive it.
find_package(X11 REQUIRED)
list(APPEND TEST_EXTRA_LIBS app_common ${X11_LIBRARIES} ${X11_XTest_LIB})
target_include_directories(${exe} PRIVATE ${X11_INCLUDE_DIR})
set(TEST_GL_SUITES RealInput)
