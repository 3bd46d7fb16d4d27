# Cross-compiles the saver for 32-bit Windows with mingw-w64 (i686).
# The POSIX-threads variant of the compiler is used: GoogleTest needs
# std::mutex, which the win32-threads variant lacks.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(VITRASCOPE_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VITRASCOPE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VITRASCOPE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VITRASCOPE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VITRASCOPE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The x87 unit keeps 80-bit intermediates; the effect kernels and the
# thumbnail's sampling must round every operation to double or float as on
# every other build, so floating point goes through SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# Test programs run under Wine on the build machine (CTest prefixes them).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# Everything linked in, so that the .scr and the test programs run on a bare
# system without the compiler's runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
