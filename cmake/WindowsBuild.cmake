# On a Linux machine with the mingw-w64 cross compiler, the normal build also
# cross-builds the Windows program and its Windows tests, in <build>/windows:
# the saver is <build>/windows/shell/vitrascope.scr. Their tests run under
# Wine with tests/windows/run-wine-tests.sh <build>/windows.
# -DVITRASCOPE_WINDOWS=OFF leaves it out.
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()

find_program(VITRASCOPE_MINGW_CXX i686-w64-mingw32-g++-posix)
if(VITRASCOPE_MINGW_CXX)
  set(windows_default ON)
else()
  set(windows_default OFF)
endif()
option(VITRASCOPE_WINDOWS "Also cross-build vitrascope.scr for Windows (mingw-w64, i686)" ${windows_default})
if(NOT VITRASCOPE_WINDOWS)
  return()
endif()
if(NOT VITRASCOPE_MINGW_CXX)
  message(FATAL_ERROR "VITRASCOPE_WINDOWS needs i686-w64-mingw32-g++-posix (package g++-mingw-w64-i686)")
endif()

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
