// Whether a screen locker holds the X screen, so that the saver stays off
// it: a saver above a lock would hide the lock's dialog and could not be
// ended until the unlock.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// What holds the screen: XScreenSaver's lock (its _SCREENSAVER_STATUS on
// the root says LOCK), or another client that keeps the keyboard or the
// pointer grabbed for longer than a passing grab (a menu, a drag) lasts,
// as every locker does. Null when nothing does.
const char* ScreenLockHolder(Display* display, Window root);

}  // namespace platform::x11
