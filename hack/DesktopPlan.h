// Which picture of the desktop the hack melts in a window, and how: pure
// decisions, from sizes and places alone.
#pragma once

#include "platform/x11/ForeignDisplay.h"

// The window the hack draws in: a saver's own window (top-level) or a
// widget inside another program's window (a settings dialog's preview).
using platform::ForeignWindow;

// The part of a screenshot width x height to read, and where it goes in the
// picture. A screenshot is either the window's own size (one per monitor)
// or the whole screen's; a saver's window then takes the part under it, a
// widget the whole desktop, shrunk into it (see ShowsThumbnail).
struct ScreenshotPart {
  RECT part{};    // in the screenshot
  POINT at{};     // its top-left corner in the picture
  int width = 0;  // the picture
  int height = 0;
};
ScreenshotPart PlanScreenshot(int width, int height, const ForeignWindow& window);

// The size of the made-up desktop: the window's for a saver's window, the
// screen's (screenWidth x screenHeight) for a widget.
POINT MadeUpDesktopSize(const ForeignWindow& window, int screenWidth, int screenHeight);

// Whether a picture of that size is larger than the window, so that it is
// shown shrunk into the window, then melted there, as a preview is.
bool ShowsThumbnail(int width, int height, const ForeignWindow& window);
