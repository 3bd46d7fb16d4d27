#include "resources/VersionInfo.h"

// The build passes the project's version.
#ifndef VITRASCOPE_VERSION
#error "VITRASCOPE_VERSION must be defined by the build"
#endif

// The owner and year as packaging/debian/copyright gives them.
const VersionInfo kVersionInfo = {
    "Vitrascope",
    "Vitrascope",
    VITRASCOPE_VERSION,
    "vitrascope.scr",
    "The Vitrascope developers",
    "Copyright 2026 The Vitrascope developers",
};
