# The hack under the other X11 screen lockers, MATE's screensaver and
# xsecurelock (tests/e2e/lockers/): the build installed as the package lays
# it out, each locker run for real on an Xvfb of its own as nobody.
if(WIN32 OR NOT TARGET vitrascope-hack)
  return()
endif()

function(add_locker_test script case)
  add_test(NAME lockers.${script}.${case}
    COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/e2e/with-xvfb.sh -s 640x480x24
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/e2e/lockers/${script}.sh ${CMAKE_BINARY_DIR}
            $<TARGET_FILE:vitrascope-x11-probe> ${case})
  # cmake --install writes the build's install_manifest.txt.
  set_tests_properties(lockers.${script}.${case} PROPERTIES
    RESOURCE_LOCK vitrascope_install SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS e2e)
endfunction()
add_locker_test(mate-screensaver screensaver)
add_locker_test(mate-screensaver preferences)
add_locker_test(xsecurelock lock)
add_locker_test(xsecurelock monitors)

# The saver itself (/s) started while a locker holds the screen.
foreach(locker xscreensaver xsecurelock)
  add_test(NAME lockers.saver-under-lock.${locker}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/e2e/with-xvfb.sh -s 640x480x24
            ${CMAKE_CURRENT_LIST_DIR}/e2e/lockers/saver-under-lock.sh $<TARGET_FILE:vitrascope>
            $<TARGET_FILE:vitrascope-x11-probe> ${locker})
  set_tests_properties(lockers.saver-under-lock.${locker} PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 120 LABELS e2e)
endforeach()
