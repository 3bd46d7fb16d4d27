# -DVITRASCOPE_DEBIAN_FLAGS=ON builds with Debian's own compiler and linker
# flags, as its packages are built: dpkg-buildflags' CPPFLAGS, CFLAGS,
# CXXFLAGS and LDFLAGS with every hardening feature (fortified functions,
# stack protector, read-only relocations, immediate binding), read at
# configure time. DEB_BUILD_MAINT_OPTIONS in the environment replaces
# "hardening=+all", as it would for dpkg-buildpackage. The package build
# uses it (README.md, tests/e2e/package/deb-build.sh).
option(VITRASCOPE_DEBIAN_FLAGS "Build with Debian's hardening flags from dpkg-buildflags" OFF)
if(NOT VITRASCOPE_DEBIAN_FLAGS OR WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()

find_program(VITRASCOPE_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
set(debian_options "hardening=+all")
if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(debian_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
endif()
foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  # From the source folder, so that the file prefix map names it as ".".
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${debian_options}"
            ${VITRASCOPE_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE debian_${kind}
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_C_FLAGS " ${debian_CPPFLAGS} ${debian_CFLAGS}")
string(APPEND CMAKE_CXX_FLAGS " ${debian_CPPFLAGS} ${debian_CXXFLAGS}")
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${debian_LDFLAGS}")
endforeach()
message(STATUS "Debian build flags (${debian_options}): ${debian_CPPFLAGS} ${debian_CXXFLAGS} ${debian_LDFLAGS}")
