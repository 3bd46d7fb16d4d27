# End-to-end tests on a real X server: the saver binary on an Xvfb of each
# test's own (tests/e2e/with-xvfb.sh), driven with xdotool, read back with
# import and inspected with xwininfo and the probe.
if(WIN32)
  return()
endif()

find_package(X11 REQUIRED)
set(x11_e2e_dir ${CMAKE_CURRENT_LIST_DIR}/e2e)
set(with_xvfb ${x11_e2e_dir}/with-xvfb.sh)

add_executable(vitrascope-x11-probe ${CMAKE_SOURCE_DIR}/platform/x11/tools/X11Probe.cpp)
target_include_directories(vitrascope-x11-probe SYSTEM PRIVATE ${X11_INCLUDE_DIR})
target_link_libraries(vitrascope-x11-probe PRIVATE ${X11_LIBRARIES} ${X11_Xss_LIB})

add_library(vitrascope_e2e STATIC ${x11_e2e_dir}/Subprocess.cpp ${x11_e2e_dir}/XTools.cpp)
target_include_directories(vitrascope_e2e PUBLIC ${x11_e2e_dir})
target_compile_definitions(vitrascope_e2e PUBLIC
  VITRASCOPE_BINARY="$<TARGET_FILE:vitrascope>"
  VITRASCOPE_X11_PROBE="$<TARGET_FILE:vitrascope-x11-probe>")
target_link_libraries(vitrascope_e2e PUBLIC vitrascope_shell GTest::gtest)
add_dependencies(vitrascope_e2e vitrascope vitrascope-x11-probe)

# The saver binary end to end; the backend's transfers and surfaces in
# process (tests/platform/x11/), on a server of their own all the same.
add_executable(X11SaverTest ${x11_e2e_dir}/X11SaverTest.cpp)
foreach(name X11ScreenTransferTest X11SurfaceFramesTest)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/platform/x11/${name}.cpp)
endforeach()
foreach(name X11SaverTest X11ScreenTransferTest X11SurfaceFramesTest)
  target_link_libraries(${name} PRIVATE vitrascope_e2e GTest::gtest_main)
endforeach()

# The script launches each case, so every case gets a fresh server; the
# cases are listed when the tests run, where Xvfb is sure to be installed.
set_target_properties(X11SaverTest PROPERTIES CROSSCOMPILING_EMULATOR ${with_xvfb})
gtest_discover_tests(X11SaverTest
  TEST_PREFIX "x11."
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "VITRASCOPE_XVFB_SCREEN=640x480x24" TIMEOUT 120 LABELS e2e)

# Both transfer paths at the two common depths (32 and 16 bits per pixel).
foreach(depth 24 16)
  add_test(NAME x11.ScreenTransfer.depth${depth}
    COMMAND ${with_xvfb} -s 320x240x${depth} $<TARGET_FILE:X11ScreenTransferTest>)
  set_tests_properties(x11.ScreenTransfer.depth${depth} PROPERTIES TIMEOUT 120 LABELS e2e)
endforeach()

# Frames through the backend's surfaces, in process, on a screen of odd size.
add_test(NAME x11.SurfaceFrames
  COMMAND ${with_xvfb} -s 333x197x24 $<TARGET_FILE:X11SurfaceFramesTest>)
set_tests_properties(x11.SurfaceFrames PROPERTIES TIMEOUT 120 LABELS e2e)
