# Reliability: the saver under Valgrind, against broken settings stores, odd
# screens and host windows, a vanishing X server, a desktop that changes
# size, and a self-install whose target or source misbehaves. Each script
# runs the real binary on an X server of its own (tests/e2e/with-xvfb.sh).
if(WIN32)
  return()
endif()

set(reliability_dir ${CMAKE_CURRENT_LIST_DIR}/e2e/reliability)
set(reliability_xvfb ${CMAKE_CURRENT_LIST_DIR}/e2e/with-xvfb.sh)

# reliability_test(NAME SCREEN SCRIPT [TIMEOUT seconds])
function(reliability_test name screen script)
  cmake_parse_arguments(arg "" "TIMEOUT" "" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_test(NAME reliability.${name}
    COMMAND ${reliability_xvfb} -s ${screen} ${reliability_dir}/${script} $<TARGET_FILE:vitrascope>)
  set_tests_properties(reliability.${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} LABELS "e2e;reliability")
endfunction()

# Valgrind cannot run a binary built with the sanitizers, which check the
# same things in that build.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  reliability_test(ValgrindFullScreenRun 320x240x24 valgrind-saver.sh TIMEOUT 300)
endif()
