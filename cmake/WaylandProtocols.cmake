# Wayland protocol code, generated at build time by wayland-scanner from the
# XML that Debian's packages ship: wayland-protocols for the stable and
# staging ones, the wlr protocols from the Rust crate's sources
# (librust-wayland-protocols-dev), which no other Debian 12 package carries.
#
# Sets VITRASCOPE_WAYLAND (ON when libwayland-client, wayland-scanner and
# the XML below were found, unless switched OFF), and defines
#   vitrascope_wayland_protocol(TARGET XML)
# which generates the client header and glue code of XML for TARGET and
# puts the header on its include path ("xdg-shell-client-protocol.h").
# XML is a path, or a file name looked up in the folders below.
include_guard(GLOBAL)

option(VITRASCOPE_WAYLAND "Build the Wayland backend (when its libraries and protocol XML are found)" ON)

set(VITRASCOPE_WAYLAND_PROTOCOLS_DIR "/usr/share/wayland-protocols"
    CACHE PATH "wayland-protocols' XML folder")
file(GLOB _vitrascope_wlr_dirs
     "/usr/share/cargo/registry/wayland-protocols-*/wlr-protocols/unstable")
list(SORT _vitrascope_wlr_dirs)
list(REVERSE _vitrascope_wlr_dirs)
list(GET _vitrascope_wlr_dirs 0 _vitrascope_wlr_dir)
set(VITRASCOPE_WLR_PROTOCOLS_DIR "${_vitrascope_wlr_dir}" CACHE PATH "The wlr protocols' XML folder")

find_program(VITRASCOPE_WAYLAND_SCANNER wayland-scanner)
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
endif()

# The XML file `name` in the known folders, in VAR (empty when missing).
function(vitrascope_find_wayland_xml var name)
  if(IS_ABSOLUTE "${name}")
    set(found "${name}")
  else()
    file(GLOB found LIST_DIRECTORIES false
         "${VITRASCOPE_WLR_PROTOCOLS_DIR}/${name}"
         "${VITRASCOPE_WAYLAND_PROTOCOLS_DIR}/*/*/${name}")
    list(LENGTH found count)
    if(count GREATER 0)
      list(GET found 0 found)
    endif()
  endif()
  if(NOT EXISTS "${found}")
    set(found "")
  endif()
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

function(vitrascope_wayland_protocol target xml)
  vitrascope_find_wayland_xml(path "${xml}")
  if(NOT path)
    message(FATAL_ERROR "Wayland protocol ${xml} not found (wayland-protocols, librust-wayland-protocols-dev)")
  endif()
  get_filename_component(name "${path}" NAME_WE)
  # One folder per target: two targets may generate the same protocol.
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}-wayland-protocols")
  set(header "${dir}/${name}-client-protocol.h")
  set(code "${dir}/${name}-protocol.c")
  add_custom_command(OUTPUT "${header}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${VITRASCOPE_WAYLAND_SCANNER} client-header "${path}" "${header}"
    DEPENDS "${path}" VERBATIM)
  add_custom_command(OUTPUT "${code}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND ${VITRASCOPE_WAYLAND_SCANNER} private-code "${path}" "${code}"
    DEPENDS "${path}" VERBATIM)
  target_sources(${target} PRIVATE "${header}" "${code}")
  target_include_directories(${target} SYSTEM PRIVATE "${dir}")
  # Generated C: its own warnings are not ours.
  set_source_files_properties("${code}" PROPERTIES COMPILE_OPTIONS "-w")
endfunction()

# What the backend needs; the ext-image-copy-capture pair is optional.
set(_vitrascope_wayland_required xdg-shell.xml xdg-output-unstable-v1.xml viewporter.xml
    wlr-layer-shell-unstable-v1.xml wlr-screencopy-unstable-v1.xml)
set(_vitrascope_wayland_missing "")
if(NOT VITRASCOPE_WAYLAND_SCANNER)
  list(APPEND _vitrascope_wayland_missing "wayland-scanner (libwayland-bin)")
endif()
if(NOT WAYLAND_CLIENT_FOUND)
  list(APPEND _vitrascope_wayland_missing "libwayland-client (libwayland-dev)")
endif()
foreach(_xml ${_vitrascope_wayland_required})
  vitrascope_find_wayland_xml(_path ${_xml})
  if(NOT _path)
    list(APPEND _vitrascope_wayland_missing "${_xml}")
  endif()
endforeach()
# Where wayland-protocols has them (1.37 and later); a path given on the
# command line wins.
if(NOT VITRASCOPE_EXT_IMAGE_COPY_CAPTURE_XML)
  vitrascope_find_wayland_xml(VITRASCOPE_EXT_IMAGE_COPY_CAPTURE_XML ext-image-copy-capture-v1.xml)
endif()
if(NOT VITRASCOPE_EXT_IMAGE_CAPTURE_SOURCE_XML)
  vitrascope_find_wayland_xml(VITRASCOPE_EXT_IMAGE_CAPTURE_SOURCE_XML ext-image-capture-source-v1.xml)
endif()

if(VITRASCOPE_WAYLAND AND _vitrascope_wayland_missing)
  string(REPLACE ";" ", " _missing "${_vitrascope_wayland_missing}")
  message(STATUS "Wayland backend: off, missing ${_missing}")
  set(VITRASCOPE_WAYLAND OFF)
elseif(VITRASCOPE_WAYLAND)
  if(VITRASCOPE_EXT_IMAGE_COPY_CAPTURE_XML AND VITRASCOPE_EXT_IMAGE_CAPTURE_SOURCE_XML)
    message(STATUS "Wayland backend: on, with ext-image-copy-capture")
  else()
    message(STATUS "Wayland backend: on, without ext-image-copy-capture (no XML for it)")
  endif()
else()
  message(STATUS "Wayland backend: off (VITRASCOPE_WAYLAND=OFF)")
endif()
