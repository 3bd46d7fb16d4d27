// What the user told XScreenSaver in ~/.xscreensaver that concerns the hack.
#pragma once

#include <string>

// Whether the daemon's settings text lets hacks show the desktop: false
// only when it sets `grabDesktopImages` to a false value (False, off, no,
// 0, in any case).
bool AllowsDesktopImages(const std::string& text);

// The same for the user's file (~/.xscreensaver, home as the settings store
// finds it); true when there is none.
bool UserAllowsDesktopImages();
