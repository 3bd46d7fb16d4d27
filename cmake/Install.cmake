# Installing on Linux: the saver, the render tools, the XScreenSaver hack and
# its settings page, manual pages, the desktop entry and the icons, in the
# GNUInstallDirs layout; and a Debian package of the same through CPack:
#   cmake --install build --prefix /usr/local
#   cpack --config build/CPackConfig.cmake -B out   # out/vitrascope_1.0_<arch>.deb
if(WIN32 OR CMAKE_CROSSCOMPILING)
  return()
endif()

include(GNUInstallDirs)
set(packaging_dir ${CMAKE_SOURCE_DIR}/packaging)
# Debian's documentation folder is named after the package, lower case.
set(VITRASCOPE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/vitrascope)
# XScreenSaver looks for its hacks in <libexec>/xscreensaver, and for their
# settings pages in <datadir>/xscreensaver/config.
set(VITRASCOPE_INSTALL_HACKDIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS vitrascope vitrascope-render vitrascope-sample
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# GNOME's consent step and idle starter, where sd-bus was found; the
# starter's autostart entry goes where GNOME looks at login: /etc/xdg for
# the /usr prefix (the package), <prefix>/etc/xdg for any other, as
# GNUInstallDirs places configuration, decided at install time.
if(TARGET vitrascope-idle AND TARGET vitrascope-screen-consent)
  install(TARGETS vitrascope-idle vitrascope-screen-consent
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(autostart_dir /etc/xdg/autostart)
    else()
      set(autostart_dir \"\${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart\")
    endif()
    file(INSTALL DESTINATION \"\${autostart_dir}\" TYPE FILE
         FILES \"${packaging_dir}/vitrascope-idle.desktop\")
  ")
  set(VITRASCOPE_GNOME_TOOLS ON)
endif()

# The hack goes in under its own name, vitramelt, where the daemon looks.
if(TARGET vitrascope-hack)
  install(TARGETS vitrascope-hack RUNTIME DESTINATION ${VITRASCOPE_INSTALL_HACKDIR})
  # MATE's screensaver (and XFCE's) lists the hack through a theme file in
  # <datadir>/applications/screensavers that names it by its full path, so the
  # file is written at install time, when the prefix is known.
  set(theme_template ${packaging_dir}/screensavers/vitramelt.desktop.in)
  set(theme_file ${CMAKE_BINARY_DIR}/packaging/screensavers/vitramelt.desktop)
  install(CODE "
    set(hack_dir \"${VITRASCOPE_INSTALL_HACKDIR}\")
    if(NOT IS_ABSOLUTE \"\${hack_dir}\")
      set(hack_dir \"\${CMAKE_INSTALL_PREFIX}/\${hack_dir}\")
    endif()
    set(VITRASCOPE_HACK \"\${hack_dir}/vitramelt\")
    configure_file(\"${theme_template}\" \"${theme_file}\" @ONLY)
  ")
  install(FILES ${theme_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers)
endif()
install(FILES ${packaging_dir}/xscreensaver/vitramelt.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# Manual pages and the changelog go in compressed, as Debian keeps them.
find_program(VITRASCOPE_GZIP gzip REQUIRED)
set(compressed_dir ${CMAKE_BINARY_DIR}/packaging)
set(compressed_files)
function(vitrascope_compressed source name)
  set(copy ${compressed_dir}/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${VITRASCOPE_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  set(compressed_files ${compressed_files} ${copy}.gz PARENT_SCOPE)
endfunction()

set(pages vitrascope.6 vitrascope-render.1 vitrascope-sample.1)
if(VITRASCOPE_GNOME_TOOLS)
  list(APPEND pages vitrascope-idle.1 vitrascope-screen-consent.1)
endif()
foreach(page ${pages})
  vitrascope_compressed(${packaging_dir}/man/${page} ${page})
  string(REGEX REPLACE ".*\\." "" section ${page})
  install(FILES ${compressed_dir}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
vitrascope_compressed(${packaging_dir}/debian/changelog changelog)
add_custom_target(vitrascope_compressed_docs ALL DEPENDS ${compressed_files})

install(FILES ${compressed_dir}/changelog.gz ${packaging_dir}/debian/copyright
        DESTINATION ${VITRASCOPE_INSTALL_DOCDIR})
install(FILES ${packaging_dir}/vitrascope.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# KWin grants its screenshot interface to a binary by the full path in an
# installed .desktop file: written at install time, when the prefix is known.
set(saver_entry_template ${packaging_dir}/vitrascope-saver.desktop.in)
set(saver_entry_file ${CMAKE_BINARY_DIR}/packaging/vitrascope-saver.desktop)
install(CODE "
  set(bin_dir \"${CMAKE_INSTALL_BINDIR}\")
  if(NOT IS_ABSOLUTE \"\${bin_dir}\")
    set(bin_dir \"\${CMAKE_INSTALL_PREFIX}/\${bin_dir}\")
  endif()
  set(VITRASCOPE_SAVER_PATH \"\${bin_dir}/vitrascope\")
  configure_file(\"${saver_entry_template}\" \"${saver_entry_file}\" @ONLY)
")
install(FILES ${saver_entry_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/png/vitrascope-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vitrascope.png)
endforeach()

# The Debian package: vitrascope_<version>_<arch>.deb, its dependencies read
# from the libraries the programs link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vitrascope)
set(CPACK_PACKAGE_VENDOR "The Vitrascope developers")
set(CPACK_PACKAGE_CONTACT "Vitrascope developers <maintainers@vitrascope.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen saver that melts the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Vitrascope copies the desktop's picture once, then frame after frame\n"
    "alters pseudo-random pixels of that copy with one of eight effects and\n"
    "draws it back, so that the desktop seems to melt.\n"
    ".\n"
    "The package holds the saver with its settings dialog, a hack for\n"
    "XScreenSaver with its settings page, and tools that melt picture files\n"
    "without a display.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS xscreensaver)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
if(VITRASCOPE_GNOME_TOOLS)
  # What is under /etc is the administrator's once installed.
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/xdg/autostart/vitrascope-idle.desktop\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
endif()
include(CPack)
