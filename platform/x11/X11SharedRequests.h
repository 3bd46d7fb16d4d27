// What the backend and the foreign display (X11ForeignDisplay.cpp) both
// ask of a connection.
#pragma once

#include <X11/Xlib.h>

#include "platform/Win32.h"

namespace platform::x11 {

// Whether the default screen has colour channels of its own, in a pixel
// size the conversions know; false also when it says so on stderr.
bool IsSupportedScreen(Display* display);

// A top-level window at `rect` with no background, placed and sized as
// asked, that its window manager asks to close; not yet named or mapped.
Window MakeTopLevelWindow(Display* display, Window root, const RECT& rect, long eventMask);

// A window's attributes and its rectangle in `root`'s coordinates, under a
// trap; false when there is no such window.
bool ReadWindowPlace(Display* display, Window root, Window window, XWindowAttributes* attributes,
                     RECT* rect);

}  // namespace platform::x11
