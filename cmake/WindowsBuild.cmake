# On a Linux machine with the mingw-w64 cross compiler, the normal build also
# cross-builds the Windows program and its Windows tests, in <build>/windows:
# the saver is <build>/windows/shell/vitrascope.scr. Their tests run under
# Wine with tests/windows/run-wine-tests.sh <build>/windows.
# VITRASCOPE_WINDOWS is AUTO by default: looked at afresh on every configure,
# so a cross compiler installed after the first configure is taken up.
# -DVITRASCOPE_WINDOWS=OFF leaves it out, =ON insists on it.
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()

# Searched again on every configure while not found.
find_program(VITRASCOPE_MINGW_CXX i686-w64-mingw32-g++-posix)
set(VITRASCOPE_WINDOWS AUTO CACHE STRING
    "Also cross-build vitrascope.scr for Windows (mingw-w64, i686): AUTO (when the cross compiler is there), ON or OFF")
set_property(CACHE VITRASCOPE_WINDOWS PROPERTY STRINGS AUTO ON OFF)
if(VITRASCOPE_WINDOWS STREQUAL "AUTO")
  if(NOT VITRASCOPE_MINGW_CXX)
    message(STATUS "Windows cross build: off (no i686-w64-mingw32-g++-posix)")
    return()
  endif()
elseif(NOT VITRASCOPE_WINDOWS)
  message(STATUS "Windows cross build: off (VITRASCOPE_WINDOWS=${VITRASCOPE_WINDOWS})")
  return()
endif()
if(NOT VITRASCOPE_MINGW_CXX)
  message(FATAL_ERROR "VITRASCOPE_WINDOWS needs i686-w64-mingw32-g++-posix (package g++-mingw-w64-i686)")
endif()
message(STATUS "Windows cross build: on, in ${CMAKE_BINARY_DIR}/windows")

include(ExternalProject)
ExternalProject_Add(vitrascope_windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/windows
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DVITRASCOPE_TESTS=${VITRASCOPE_TESTS}
  INSTALL_COMMAND ""
  # The cross build tracks its own sources; let it look every time.
  BUILD_ALWAYS ON)
