# The Wayland backend, in the platform library: its files (the plain
# helpers are built always, see ../CMakeLists.txt; the ext-image-copy-capture
# path only where its XML is), the protocol code
# generated for it, the screenshot portal where its source is there.
file(GLOB wayland_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
foreach(built_always WaylandPortalScreenshot WaylandKWinScreenShot WaylandDamage WaylandLayout
                     WaylandPixels WaylandLockWatch
                     WaylandPointerTrack WaylandImageCopyCapture)
  list(REMOVE_ITEM wayland_sources ${CMAKE_CURRENT_LIST_DIR}/${built_always}.cpp)
endforeach()
target_sources(vitrascope_platform PRIVATE ${wayland_sources})
target_compile_definitions(vitrascope_platform PRIVATE VITRASCOPE_HAVE_WAYLAND=1)
foreach(xml xdg-shell.xml xdg-output-unstable-v1.xml viewporter.xml
            wlr-layer-shell-unstable-v1.xml wlr-screencopy-unstable-v1.xml)
  vitrascope_wayland_protocol(vitrascope_platform ${xml})
endforeach()
target_link_libraries(vitrascope_platform PRIVATE PkgConfig::WAYLAND_CLIENT
                      vitrascope_sample_desktop)

# The capture protocol that replaces screencopy, where its XML is.
if(VITRASCOPE_EXT_IMAGE_COPY_CAPTURE_XML AND VITRASCOPE_EXT_IMAGE_CAPTURE_SOURCE_XML)
  vitrascope_wayland_protocol(vitrascope_platform ${VITRASCOPE_EXT_IMAGE_CAPTURE_SOURCE_XML})
  vitrascope_wayland_protocol(vitrascope_platform ${VITRASCOPE_EXT_IMAGE_COPY_CAPTURE_XML})
  target_sources(vitrascope_platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WaylandImageCopyCapture.cpp)
  target_compile_definitions(vitrascope_platform PRIVATE VITRASCOPE_HAVE_IMAGE_COPY_CAPTURE=1)
endif()

# The portal and KWin's screenshots: sd-bus for the calls, the picture
# library's PNG decoder for the picture the portal writes.
set(VITRASCOPE_WAYLAND_PORTAL_SOURCE ${CMAKE_CURRENT_LIST_DIR}/WaylandPortalScreenshot.cpp)
if(EXISTS ${VITRASCOPE_WAYLAND_PORTAL_SOURCE})
  pkg_check_modules(SYSTEMD_BUS QUIET IMPORTED_TARGET libsystemd)
  if(SYSTEMD_BUS_FOUND AND TARGET vitrascope_picture)
    target_sources(vitrascope_platform PRIVATE ${VITRASCOPE_WAYLAND_PORTAL_SOURCE}
                   ${CMAKE_CURRENT_LIST_DIR}/WaylandKWinScreenShot.cpp
                   ${CMAKE_CURRENT_LIST_DIR}/WaylandGnomeOverview.cpp)
    target_compile_definitions(vitrascope_platform PRIVATE VITRASCOPE_HAVE_PORTAL=1)
    target_link_libraries(vitrascope_platform PRIVATE PkgConfig::SYSTEMD_BUS vitrascope_picture)
  else()
    message(STATUS "Wayland backend: no screenshot portal (libsystemd missing)")
  endif()
endif()
