# End-to-end runs of vitrascope.scr under Wine, one shell script each. They
# share one screen, one pointer and one registry, so they never run together.
# They expect the environment of tests/windows/run-wine-tests.sh (DISPLAY,
# WINEPREFIX, VITRASCOPE_RENDER).
set(e2e_environment
    "VITRASCOPE_SCR=$<TARGET_FILE:vitrascope>"
    "PREVIEW_HOST=$<TARGET_FILE:PreviewHost>"
    "WINDOW_PROBE=$<TARGET_FILE:WindowProbe>"
    "DESKTOP_PICTURE=$<TARGET_FILE:DesktopPicture>"
    "MONITOR_LAYOUT=$<TARGET_FILE:MonitorLayout>"
    "MELT_FRAMES=$<TARGET_FILE:MeltFrames>"
    "RESOURCE_PROBE=$<TARGET_FILE:ResourceProbe>"
    "VITRASCOPE_VERSION=${PROJECT_VERSION}"
    "E2E_WORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/e2e")
file(GLOB e2e_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.sh)
list(FILTER e2e_scripts EXCLUDE REGEX "/common\\.sh$")
foreach(script ${e2e_scripts})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME e2e_${name} COMMAND bash ${script})
  set_tests_properties(e2e_${name} PROPERTIES
    ENVIRONMENT "${e2e_environment}"
    RESOURCE_LOCK desktop
    TIMEOUT 300
    LABELS e2e)
endforeach()
