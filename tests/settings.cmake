# The configuration dialog end to end: the real binary on an X server of its
# own (Xvfb), driven by xdotool, its store read back with the sqlite3 tool.
add_test(NAME settings.e2e.ConfigDialog
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/with-xvfb.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/e2e/settings/config-dialog.sh $<TARGET_FILE:vitrascope>)
set_tests_properties(settings.e2e.ConfigDialog PROPERTIES TIMEOUT 120)

# Stores the program may not use: a locked folder, a file that is not a
# database, a read-only store.
add_test(NAME settings.e2e.StoreFailures
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/with-xvfb.sh
          ${CMAKE_CURRENT_SOURCE_DIR}/e2e/settings/store-failures.sh $<TARGET_FILE:vitrascope>)
set_tests_properties(settings.e2e.StoreFailures PROPERTIES TIMEOUT 120)

# OK while the store is in the way: another process's lock shorter and
# longer than the save's wait, a write refused part-way.
foreach(case short-lock long-lock refused)
  add_test(NAME settings.e2e.Save.${case}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/with-xvfb.sh
            ${CMAKE_CURRENT_SOURCE_DIR}/e2e/settings/save.sh $<TARGET_FILE:vitrascope> ${case})
  set_tests_properties(settings.e2e.Save.${case} PROPERTIES TIMEOUT 120)
endforeach()
