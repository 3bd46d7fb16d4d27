# The saver on the desktops most people run, end to end: KDE Plasma's KWin
# (`kwin_wayland --virtual`) and GNOME Shell (`gnome-shell --headless`, in
# a mount and network namespace of the test's own with a private system
# bus), each as nobody with its own runtime folder and session bus; the
# real binary, real portals, real input (KWin's fake input, GNOME's remote
# desktop). Scripts in tests/e2e/desktops/; any that cannot run here exits
# 77 with its reason (scripts/test.sh lists it).
if(WIN32)
  return()
endif()

find_package(PkgConfig REQUIRED)
pkg_check_modules(DESKTOPS_SYSTEMD IMPORTED_TARGET libsystemd)
set(desktops_e2e_dir ${CMAKE_CURRENT_LIST_DIR}/e2e/desktops)
set(fake_input_xml /usr/share/plasma-wayland-protocols/fake-input.xml)
if(VITRASCOPE_WAYLAND)
  vitrascope_find_wayland_xml(desktops_layer_shell_xml wlr-layer-shell-unstable-v1.xml)
endif()
if(NOT VITRASCOPE_WAYLAND OR NOT EXISTS ${fake_input_xml} OR NOT desktops_layer_shell_xml
   OR NOT DESKTOPS_SYSTEMD_FOUND OR NOT TARGET vitrascope)
  message(STATUS "KDE and GNOME tests: not built (no Wayland backend, libsystemd or fake-input.xml)")
  add_test(NAME desktops.NotBuilt COMMAND sh -c
    "echo 'desktops.cmake: not run: the build has no Wayland backend, libsystemd or KDE fake-input protocol (scripts/setup.sh installs libwayland-dev, libsystemd-dev and plasma-wayland-protocols)'; exit 77")
  set_tests_properties(desktops.NotBuilt PROPERTIES SKIP_RETURN_CODE 77)
  return()
endif()

add_executable(vitrascope-fake-pointer ${desktops_e2e_dir}/FakePointer.cpp)
vitrascope_wayland_protocol(vitrascope-fake-pointer ${fake_input_xml})
target_link_libraries(vitrascope-fake-pointer PRIVATE PkgConfig::WAYLAND_CLIENT)

add_executable(vitrascope-wallpaper ${desktops_e2e_dir}/Wallpaper.cpp)
vitrascope_wayland_protocol(vitrascope-wallpaper xdg-shell.xml)
vitrascope_wayland_protocol(vitrascope-wallpaper wlr-layer-shell-unstable-v1.xml)
target_link_libraries(vitrascope-wallpaper PRIVATE PkgConfig::WAYLAND_CLIENT)

add_executable(vitrascope-remote-pointer ${desktops_e2e_dir}/RemotePointer.cpp)
target_link_libraries(vitrascope-remote-pointer PRIVATE PkgConfig::DESKTOPS_SYSTEMD)

set(desktops_e2e_env
  "VITRASCOPE_SAVER=$<TARGET_FILE:vitrascope>"
  "VITRASCOPE_POINTER=$<TARGET_FILE:vitrascope-fake-pointer>"
  "VITRASCOPE_REMOTE_POINTER=$<TARGET_FILE:vitrascope-remote-pointer>"
  "VITRASCOPE_WALLPAPER=$<TARGET_FILE:vitrascope-wallpaper>"
  "VITRASCOPE_RENDER=$<TARGET_FILE:vitrascope-render>"
  "VITRASCOPE_SAMPLE=$<TARGET_FILE:vitrascope-sample>"
  "VITRASCOPE_SAVER_DESKTOP_FILE=${PROJECT_SOURCE_DIR}/packaging/vitrascope-saver.desktop.in")
if(TARGET vitrascope-screen-consent AND TARGET vitrascope-idle)
  list(APPEND desktops_e2e_env "VITRASCOPE_SCREEN_CONSENT=$<TARGET_FILE:vitrascope-screen-consent>"
       "VITRASCOPE_IDLE=$<TARGET_FILE:vitrascope-idle>")
endif()

# desktops_e2e_test(NAME SCRIPT [ARGS...] [TIMEOUT seconds])
function(desktops_e2e_test name script)
  cmake_parse_arguments(arg "" "TIMEOUT" "" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 180)
  endif()
  add_test(NAME desktops.${name} COMMAND ${desktops_e2e_dir}/${script}.sh ${arg_UNPARSED_ARGUMENTS})
  set_tests_properties(desktops.${name} PROPERTIES
    ENVIRONMENT "${desktops_e2e_env}" SKIP_RETURN_CODE 77 TIMEOUT ${arg_TIMEOUT}
    LABELS "e2e;desktops")
endfunction()

desktops_e2e_test(KWinMeltOneOutput kwin-melt 1 1)
desktops_e2e_test(KWinMeltTwoOutputs kwin-melt 2 1)
desktops_e2e_test(KWinMeltScale2 kwin-melt 1 2)
desktops_e2e_test(KWinStartedBySwayidle kwin-swayidle)
desktops_e2e_test(GnomeMeltOneMonitor gnome-melt 1)
desktops_e2e_test(GnomeMeltTwoMonitors gnome-melt 2)
desktops_e2e_test(GnomeConsent gnome-consent)
desktops_e2e_test(GnomeIdleStarter gnome-idle)
desktops_e2e_test(GnomeOverviewOpen gnome-overview)
desktops_e2e_test(KWinPortalNoPicturesFolder kwin-portal no-pictures)
desktops_e2e_test(KWinPortalFallback kwin-portal pictures)
desktops_e2e_test(KWinPortalBackendCrashed kwin-portal backend-crashed)
desktops_e2e_test(KWinSettingsDialog kwin-dialog)
desktops_e2e_test(GnomeSettingsDialog gnome-dialog)
