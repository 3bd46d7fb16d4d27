# The XScreenSaver hack: its unit tests (tests/hack/, Linux only as the
# hack is), and end to end the real binary on an Xvfb of each
# test's own, by hand and under the real daemon (tests/e2e/hack/), as
# nobody: the daemon runs no hack as root.
if(WIN32 OR NOT TARGET vitrascope-hack)
  return()
endif()

file(GLOB hack_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/hack/*Test.cpp)
foreach(source ${hack_test_sources})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE vitrascope_hack GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endforeach()

find_package(X11 REQUIRED)
set(hack_e2e_dir ${CMAKE_CURRENT_LIST_DIR}/e2e/hack)
add_executable(vitrascope-hack-tool ${hack_e2e_dir}/HackTool.cpp)
target_include_directories(vitrascope-hack-tool SYSTEM PRIVATE ${X11_INCLUDE_DIR})
target_link_libraries(vitrascope-hack-tool PRIVATE ${X11_LIBRARIES})

set(hack_e2e_env
  "VITRASCOPE_HACK_TOOL=$<TARGET_FILE:vitrascope-hack-tool>"
  "VITRASCOPE_RENDER=$<TARGET_FILE:vitrascope-render>"
  "VITRASCOPE_SAMPLE=$<TARGET_FILE:vitrascope-sample>")
# By hand, and under the real daemon (Debian's xscreensaver) with its hacks
# as nobody.
function(add_hack_e2e_test script case)
  add_test(NAME hack.${script}.${case}
    COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/e2e/with-xvfb.sh -s 640x480x24
            ${hack_e2e_dir}/${script}.sh $<TARGET_FILE:vitrascope-hack>
            $<TARGET_FILE:vitrascope-x11-probe> ${case})
  set_tests_properties(hack.${script}.${case} PROPERTIES
    ENVIRONMENT "${hack_e2e_env}" TIMEOUT 120 LABELS e2e)
endfunction()
foreach(case window widget resized signals destroyed which-window pace bad-input)
  add_hack_e2e_test(by-hand ${case})
endforeach()
foreach(case desktop private monitors next)
  add_hack_e2e_test(daemon ${case})
endforeach()

# The window read back after every present, in process, on an Xvfb of its own.
add_executable(HackReadBackTest ${hack_e2e_dir}/ReadBackTest.cpp)
target_include_directories(HackReadBackTest SYSTEM PRIVATE ${X11_INCLUDE_DIR})
target_link_libraries(HackReadBackTest PRIVATE vitrascope_hack ${X11_LIBRARIES} GTest::gtest
                                               GTest::gtest_main)
# A screen of odd size too: tiles cut by the picture's right and bottom edges.
foreach(screen 640x480 333x197)
  add_test(NAME hack.ReadBack.${screen}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/with-xvfb.sh -s ${screen}x24
            $<TARGET_FILE:HackReadBackTest>)
  set_tests_properties(hack.ReadBack.${screen} PROPERTIES TIMEOUT 300 LABELS e2e)
endforeach()
