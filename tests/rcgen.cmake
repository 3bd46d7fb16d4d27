# The Windows resource script generator's own logic, on the build machine
# (the cross build runs the generator itself; its output is checked there).
add_executable(FileVersionTest ${CMAKE_CURRENT_LIST_DIR}/tools/rcgen/FileVersionTest.cpp
               ${CMAKE_SOURCE_DIR}/tools/rcgen/VersionBlock.cpp
               ${CMAKE_SOURCE_DIR}/tools/rcgen/ResourceText.cpp)
target_link_libraries(FileVersionTest PRIVATE vitrascope_resources GTest::gtest GTest::gtest_main)
gtest_discover_tests(FileVersionTest DISCOVERY_TIMEOUT 60)
