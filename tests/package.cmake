# Installing and packaging: the install tree, the hack's settings page for
# XScreenSaver, the Windows download's zip, and the Debian package built by
# CPack from a hardened build of the same sources, checked by lintian,
# installed, run by the daemon and purged (as root only).
set(package_scripts ${CMAKE_CURRENT_LIST_DIR}/e2e/package)
set(package_xvfb ${CMAKE_CURRENT_LIST_DIR}/e2e/with-xvfb.sh)
set(hack_page ${CMAKE_SOURCE_DIR}/packaging/xscreensaver/vitramelt.xml)
set(package_out ${CMAKE_CURRENT_BINARY_DIR}/package)

# The page's effect list against the dialog's.
add_executable(HackPageTest ${package_scripts}/HackPageTest.cpp)
target_link_libraries(HackPageTest PRIVATE vitrascope_settings GTest::gtest GTest::gtest_main)
target_compile_definitions(HackPageTest PRIVATE VITRASCOPE_HACK_XML="${hack_page}")
gtest_discover_tests(HackPageTest DISCOVERY_TIMEOUT 60)

add_test(NAME package.HackPageFormat
  COMMAND ${package_scripts}/hack-description.sh format ${hack_page}
          ${package_scripts}/xscreensaver-config.dtd)
add_test(NAME package.HackPageArgs
  COMMAND ${package_xvfb} ${package_scripts}/hack-description.sh args ${hack_page}
          "$<$<TARGET_EXISTS:vitrascope-hack>:$<TARGET_FILE:vitrascope-hack>>")
set_tests_properties(package.HackPageArgs PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# This build installed into a prefix of its own.
add_test(NAME package.InstallTree
  COMMAND ${package_scripts}/install-tree.sh ${CMAKE_BINARY_DIR}
          "$<TARGET_EXISTS:vitrascope-hack>")
set_tests_properties(package.InstallTree PROPERTIES TIMEOUT 120)

# The sanitized suite leaves the packages to the plain one: their trees
# would be the same.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  return()
endif()

# The Windows download, from the cross build in <build>/windows when there is one.
set(windows_scr "")
if(TARGET vitrascope_windows)
  set(windows_scr ${CMAKE_BINARY_DIR}/windows/shell/vitrascope.scr)
endif()
add_test(NAME package.WindowsZip
  COMMAND ${package_scripts}/windows-zip.sh "${windows_scr}" ${PROJECT_VERSION})
set_tests_properties(package.WindowsZip PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# Built in a tree of its own, with Debian's hardening flags, as the README
# builds it.
add_test(NAME package.DebBuild
  COMMAND ${package_scripts}/deb-build.sh ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR}/package-tree
          ${package_out} ${CMAKE_GENERATOR})
set_tests_properties(package.DebBuild PROPERTIES FIXTURES_SETUP vitrascope_deb TIMEOUT 900)

# The machine's package database and a daemon as nobody (whose processes and
# shared memory it counts): nothing else runs meanwhile.
add_test(NAME package.DebInstall
  COMMAND ${package_xvfb} ${package_scripts}/deb-install.sh ${package_out}
          $<TARGET_FILE:vitrascope-x11-probe>)
set_tests_properties(package.DebInstall PROPERTIES
  FIXTURES_REQUIRED vitrascope_deb RUN_SERIAL ON SKIP_RETURN_CODE 77 TIMEOUT 300)
