# Reliability: the saver under Valgrind, against broken settings stores, odd
# screens and host windows, a vanishing X server, frames of any length, a
# desktop that changes size, SIGTERM while a shared-memory segment is made,
# and a self-install whose target or source misbehaves. Each script
# runs the real binary on an X server of its own (tests/e2e/with-xvfb.sh).
if(WIN32)
  return()
endif()

set(reliability_dir ${CMAKE_CURRENT_LIST_DIR}/e2e/reliability)
set(reliability_xvfb ${CMAKE_CURRENT_LIST_DIR}/e2e/with-xvfb.sh)

# reliability_test(NAME SCREEN SCRIPT [TIMEOUT seconds]): the script runs
# on an X server of its own of SCREEN, or starts its own servers when SCREEN
# is "own". It gets the saver, the probe (platform/x11/tools) and the
# preview tool that closes a window as a window manager would.
function(reliability_test name screen script)
  cmake_parse_arguments(arg "" "TIMEOUT" "" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  set(command ${reliability_dir}/${script} $<TARGET_FILE:vitrascope>
              $<TARGET_FILE:vitrascope-x11-probe> $<TARGET_FILE:vitrascope-preview-tool>)
  if(NOT screen STREQUAL "own")
    list(PREPEND command ${reliability_xvfb} -s ${screen})
  endif()
  add_test(NAME reliability.${name} COMMAND ${command})
  set_tests_properties(reliability.${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS "e2e;reliability")
endfunction()

reliability_test(XServerKilled own x-server-killed.sh)
reliability_test(TinyScreens own tiny-screens.sh)
reliability_test(LongFrames own long-frames.sh)
reliability_test(PreviewHosts 320x240x24 preview-hosts.sh)
reliability_test(OddSettings 320x240x24 odd-settings.sh)
reliability_test(DesktopResized 640x480x24 desktop-resized.sh)
reliability_test(StoreFullDisk 320x240x24 store-full-disk.sh)
reliability_test(ShmSegmentOnTerm 320x240x24 shm-segment-on-term.sh)

# Valgrind cannot run a binary built with the sanitizers, which check the
# same things in that build.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  reliability_test(ValgrindFullScreenRun 320x240x24 valgrind-saver.sh TIMEOUT 300)
endif()
