# The saver on Wayland end to end: the real binary on a headless sway of
# each test's own (as nobody: sway refuses root), a known wallpaper, grim
# for what the screen shows, a virtual pointer of our own for motion; on a
# headless Weston for the fullscreen fallback; the screenshot portal on a
# session bus of its own. Scripts in tests/e2e/wayland/; any that cannot
# run here exits 77 with its reason (scripts/test.sh lists it).
if(WIN32)
  return()
endif()

# cmake/WaylandProtocols.cmake: VITRASCOPE_WAYLAND, the client library and
# vitrascope_wayland_protocol() for the protocol code.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBSYSTEMD IMPORTED_TARGET libsystemd)
set(wayland_e2e_dir ${CMAKE_CURRENT_LIST_DIR}/e2e/wayland)
if(VITRASCOPE_WAYLAND)
  vitrascope_find_wayland_xml(virtual_pointer_xml wlr-virtual-pointer-unstable-v1.xml)
endif()
if(NOT VITRASCOPE_WAYLAND OR NOT virtual_pointer_xml OR NOT TARGET vitrascope)
  message(STATUS "Wayland tests: not built (no Wayland backend, or no wlr-virtual-pointer-unstable-v1.xml)")
  add_test(NAME wayland.NotBuilt COMMAND sh -c
    "echo 'wayland.cmake: not run: the build has no Wayland backend or no virtual-pointer protocol (scripts/setup.sh installs libwayland-dev, libwayland-bin and librust-wayland-protocols-dev)'; exit 77")
  set_tests_properties(wayland.NotBuilt PROPERTIES SKIP_RETURN_CODE 77)
  return()
endif()

add_executable(vitrascope-virtual-pointer ${wayland_e2e_dir}/VirtualPointer.cpp)
vitrascope_wayland_protocol(vitrascope-virtual-pointer ${virtual_pointer_xml})
target_link_libraries(vitrascope-virtual-pointer PRIVATE PkgConfig::WAYLAND_CLIENT)

# A window that tells which keys reach it.
add_executable(vitrascope-key-window ${wayland_e2e_dir}/KeyWindow.cpp)
vitrascope_wayland_protocol(vitrascope-key-window xdg-shell.xml)
target_link_libraries(vitrascope-key-window PRIVATE PkgConfig::WAYLAND_CLIENT)

set(wayland_e2e_env
  "VITRASCOPE_SAVER=$<TARGET_FILE:vitrascope>"
  "VITRASCOPE_POINTER=$<TARGET_FILE:vitrascope-virtual-pointer>"
  "VITRASCOPE_KEY_WINDOW=$<TARGET_FILE:vitrascope-key-window>"
  "VITRASCOPE_RENDER=$<TARGET_FILE:vitrascope-render>"
  "VITRASCOPE_SAMPLE=$<TARGET_FILE:vitrascope-sample>")

# The portal's client on its own: the desktop it hands over, as a PPM.
if(LIBSYSTEMD_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/platform/wayland/WaylandPortalScreenshot.cpp)
  add_executable(vitrascope-portal-shot ${wayland_e2e_dir}/PortalShot.cpp
                 ${PROJECT_SOURCE_DIR}/platform/wayland/WaylandPortalScreenshot.cpp)
  target_include_directories(vitrascope-portal-shot PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(vitrascope-portal-shot PRIVATE PkgConfig::LIBSYSTEMD vitrascope_picture)
  # A portal that answers as it is told: refusals, odd files, every PNG.
  add_executable(vitrascope-fake-portal ${wayland_e2e_dir}/FakePortal.cpp)
  target_link_libraries(vitrascope-fake-portal PRIVATE PkgConfig::LIBSYSTEMD)
  list(APPEND wayland_e2e_env "VITRASCOPE_PORTAL_SHOT=$<TARGET_FILE:vitrascope-portal-shot>"
       "VITRASCOPE_FAKE_PORTAL=$<TARGET_FILE:vitrascope-fake-portal>")
endif()

# wayland_e2e_test(NAME SCRIPT [ARGS...] [TIMEOUT seconds] [LOCK resource])
function(wayland_e2e_test name script)
  cmake_parse_arguments(arg "" "TIMEOUT;LOCK" "" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_test(NAME wayland.${name} COMMAND ${wayland_e2e_dir}/${script}.sh ${arg_UNPARSED_ARGUMENTS})
  set_tests_properties(wayland.${name} PROPERTIES
    ENVIRONMENT "${wayland_e2e_env}" SKIP_RETURN_CODE 77 TIMEOUT ${arg_TIMEOUT}
    LABELS "e2e;wayland")
  if(arg_LOCK)
    set_tests_properties(wayland.${name} PROPERTIES RESOURCE_LOCK ${arg_LOCK})
  endif()
endfunction()

wayland_e2e_test(Harness harness)
# EFFECT CYCLES FULL
wayland_e2e_test(MeltPlusEffect0 melt 0 5000 0)
wayland_e2e_test(MeltFullEffect3 melt 3 2000 1)
wayland_e2e_test(MeltPlusEffect7 melt 7 20000 0)
wayland_e2e_test(ThresholdMoves threshold moves)
wayland_e2e_test(PointerReadded threshold readded)
wayland_e2e_test(KeysReachNoWindowUnderIt keys)
wayland_e2e_test(TwoOutputs outputs two)
wayland_e2e_test(OutputOfScale2 outputs scale2)
wayland_e2e_test(OutputsOfScales1And2 outputs mixed)
wayland_e2e_test(OutputTurned outputs rotated)
wayland_e2e_test(OutputAddedWhileRunning outputs-change added)
wayland_e2e_test(OutputRemovedWhileRunning outputs-change removed)
wayland_e2e_test(CompositorKilled compositor-killed)
wayland_e2e_test(StartedBySwayidle swayidle)
# xdg-desktop-portal-wlr writes its screenshot to one fixed file.
wayland_e2e_test(PortalScreenshot portal LOCK vitrascope_portal_file)
wayland_e2e_test(WestonMadeUpDesktop weston made-up)
wayland_e2e_test(WestonPortalDesktop weston portal LOCK vitrascope_portal_file)
wayland_e2e_test(NothingHeldPastItsNeed resources)
# Valgrind cannot run a binary built with the sanitizers, which check the
# same things in that build.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  wayland_e2e_test(ValgrindRun valgrind TIMEOUT 300)
endif()
wayland_e2e_test(PortalAnswers portal-answers)

# Beside a real screen lock: swaylock, started by swayidle or already up.
wayland_e2e_test(LockWhileSaverRuns lock during)
wayland_e2e_test(SaverStartedUnderLock lock before)
# One output's frame late at the start: the others melt their own desktop.
wayland_e2e_test(OutputCaptureLate capture-missed)
# No shared memory for the covers' buffers.
wayland_e2e_test(NoMemoryForBuffers no-memory all)
wayland_e2e_test(NoMemoryForOneOutput no-memory one)
# The dialog over an X display of its own, the Wayland backend chosen.
add_test(NAME wayland.DialogEndsOnSignals
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/with-xvfb.sh ${wayland_e2e_dir}/dialog-signals.sh)
set_tests_properties(wayland.DialogEndsOnSignals PROPERTIES
  ENVIRONMENT "${wayland_e2e_env}" SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS "e2e;wayland")
