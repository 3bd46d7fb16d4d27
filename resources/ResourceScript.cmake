# Windows: the resources are linked into the program as a resource script
# generated at build time from the same tables the Linux build reads, by a
# small program built for the build machine (tools/rcgen), together with the
# application manifest the script embeds. The object library vitrascope_rc
# carries them into the .scr and the test programs, which so run under the
# same manifest.
enable_language(RC)
find_program(VITRASCOPE_HOST_CXX NAMES c++ g++ clang++ REQUIRED
             DOC "C++ compiler for the build machine (the resource script generator)")

set(rcgen ${CMAKE_CURRENT_BINARY_DIR}/vitrascope-rcgen${CMAKE_HOST_EXECUTABLE_SUFFIX})
file(GLOB rcgen_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/rcgen/*.cpp)
file(GLOB rcgen_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/rcgen/*.h
     ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_SOURCE_DIR}/platform/Win32.h
     ${CMAKE_SOURCE_DIR}/platform/Win32Subset.h)
add_custom_command(
  OUTPUT ${rcgen}
  COMMAND ${VITRASCOPE_HOST_CXX} -std=c++20 -Wall -Wextra -I${CMAKE_SOURCE_DIR}
          -D${VITRASCOPE_VERSION_DEFINITION} ${rcgen_sources} ${resources_sources} -o ${rcgen}
  DEPENDS ${rcgen_sources} ${rcgen_headers} ${resources_sources}
  COMMENT "Building the resource script generator for the build machine"
  VERBATIM)

set(icon_large ${CMAKE_CURRENT_SOURCE_DIR}/icons/vitrascope.ico)
set(icon_small ${CMAKE_CURRENT_SOURCE_DIR}/icons/small.ico)
set(resource_script ${CMAKE_CURRENT_BINARY_DIR}/vitrascope.rc)
set(manifest ${CMAKE_CURRENT_BINARY_DIR}/vitrascope.manifest)
add_custom_command(
  OUTPUT ${resource_script} ${manifest}
  COMMAND ${rcgen} ${resource_script} ${manifest} ${icon_large} ${icon_small}
  DEPENDS ${rcgen} ${icon_large} ${icon_small}
  COMMENT "Generating vitrascope.rc and vitrascope.manifest from the resource tables"
  VERBATIM)

add_library(vitrascope_rc OBJECT ${resource_script})
# windres reads the manifest while it compiles the script.
set_source_files_properties(${resource_script} PROPERTIES OBJECT_DEPENDS ${manifest})
