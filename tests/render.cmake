# The render tool's tests, built where the tool is: its picture files in
# process, and the real binary spawned on real files.
if(TARGET vitrascope-render)
  file(GLOB render_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tools/render/*Test.cpp)
  foreach(source ${render_test_sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE vitrascope_render GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
      VITRASCOPE_RENDER_BINARY="$<TARGET_FILE:vitrascope-render>")
    add_dependencies(${name} vitrascope-render)
    gtest_discover_tests(${name}
      PROPERTIES ENVIRONMENT "VITRASCOPE_BACKEND=offscreen"
      DISCOVERY_TIMEOUT 60)
  endforeach()
endif()
