# The preview and debug mode end to end: the real binary on an Xvfb of each
# test's own, in the place of a host window the test makes, its pictures
# compared with what vitrascope-render draws for the same desktop.
if(WIN32 OR NOT TARGET vitrascope-render)
  return()
endif()

find_package(X11 REQUIRED)
set(preview_e2e_dir ${CMAKE_CURRENT_LIST_DIR}/e2e/preview)

add_executable(vitrascope-preview-tool ${preview_e2e_dir}/PreviewTool.cpp)
target_include_directories(vitrascope-preview-tool SYSTEM PRIVATE ${X11_INCLUDE_DIR})
target_link_libraries(vitrascope-preview-tool PRIVATE ${X11_LIBRARIES})

add_executable(PreviewOnXTest ${preview_e2e_dir}/PreviewOnXTest.cpp)
target_link_libraries(PreviewOnXTest PRIVATE vitrascope_e2e vitrascope_render GTest::gtest_main)
target_compile_definitions(PreviewOnXTest PRIVATE
  VITRASCOPE_RENDER_BINARY="$<TARGET_FILE:vitrascope-render>"
  VITRASCOPE_PREVIEW_TOOL="$<TARGET_FILE:vitrascope-preview-tool>")
add_dependencies(PreviewOnXTest vitrascope-render vitrascope-preview-tool)

# Each case on a fresh server, listed when the tests run.
set_target_properties(PreviewOnXTest PROPERTIES
  CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/e2e/with-xvfb.sh)
gtest_discover_tests(PreviewOnXTest
  TEST_PREFIX "preview."
  DISCOVERY_MODE PRE_TEST
  DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "VITRASCOPE_XVFB_SCREEN=640x480x24" TIMEOUT 120 LABELS e2e)
