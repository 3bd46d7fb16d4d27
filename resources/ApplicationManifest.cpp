#include "resources/ApplicationManifest.h"

namespace {

const SupportedSystem kSupportedSystems[] = {
    {"Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
    {"Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
    {"Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
    {"Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
};

}  // namespace

// Without awareness the system reports a scaled-down screen on high-DPI
// displays and stretches the saver's window back up: the melt is captured
// small and shown blurred.
const ApplicationManifest kApplicationManifest = {
    "Vitrascope.Saver",
    "x86",
    "PerMonitorV2",
    "true/pm",
    "Microsoft.Windows.Common-Controls",
    "6.0.0.0",
    "6595b64144ccf1df",
    "asInvoker",
    kSupportedSystems,
    sizeof(kSupportedSystems) / sizeof(kSupportedSystems[0]),
};
