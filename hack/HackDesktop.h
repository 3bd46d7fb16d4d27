// The desktop picture the hack melts: the daemon's screenshot under its
// window, the screen as it was before the hack's own window showed, or the
// made-up desktop when the user keeps the desktop private or there is no
// screenshot. Never a grab of the live screen under a saver's window.
#pragma once

#include "platform/x11/ForeignDisplay.h"

// The picture for `window` (the foreign window `nativeId`): its screenshot
// when `allowScreenshot` and there is one, else the made-up desktop.
platform::ScreenPicture DesktopForWindow(platform::x11::ForeignDisplay& display, uintptr_t nativeId,
                                         const platform::ForeignWindow& window,
                                         bool allowScreenshot);

// The whole screen now, for the hack's own window before it shows (or the
// made-up desktop when `allowCapture` is false).
platform::ScreenPicture DesktopBeforeOwnWindow(platform::x11::ForeignDisplay& display,
                                               bool allowCapture);
