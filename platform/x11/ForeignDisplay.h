// An X display for a program that draws into windows it did not make (the
// XScreenSaver hack): the daemon's windows, the root, or a plain window of
// its own. It finds and describes them, reads the daemon's screenshot, and
// makes a window the screen of a picture (ForeignTarget), which a
// CMyScreenImage then captures from and presents to like the screen.
// Apart from the saver's backend: the hack opens this, never a Backend.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/ScreenLink.h"
#include "platform/ScreenPicture.h"
#include "platform/Win32.h"

namespace platform {

// A window that is not ours, as a program that draws into it sees it.
struct ForeignWindow {
  RECT rect{};            // in screen coordinates
  bool topLevel = false;  // the root or a child of it (a saver's window), not a widget
};

namespace x11 {

// A window made the screen of a picture. Captures copy the picture and
// never read the window; presents draw into it at (0, 0), clipped by it,
// and, from a lent surface, send only the tiles changed since the last
// present, unless the window has to be drawn whole again (its first
// present, an Expose) or the changes are too many to pay.
class ForeignTarget : public ScreenLink {
 public:
  // Reads the events that came; never waits.
  virtual void PumpEvents() = 0;
  // True once the window has been destroyed under us or its window manager
  // asked to close it (as PumpEvents or a failed request found).
  virtual bool Gone() = 0;
  // True, with its new size, once the window's size is no longer the one
  // it had when it was made the target (as PumpEvents found).
  virtual bool SizeChanged(int* width, int* height) = 0;
  // How many times a second the monitor that shows most of the window
  // refreshes; 0 when the display does not say.
  virtual double RefreshRate() = 0;
  // Draws a line of text in the window's bottom-left corner, over what was
  // presented last; the next present puts the picture under it back first.
  virtual void DrawText(const char* text) = 0;
};

class ForeignDisplay {
 public:
  // The display named by DISPLAY; null when it cannot be opened, or its
  // screen's format is not one we draw in (said on stderr).
  static std::unique_ptr<ForeignDisplay> Open();
  // After every target made from it has gone.
  virtual ~ForeignDisplay() = default;

  // The whole screen in pixels, and its top-left width x height pixels as
  // a picture (the part beyond the screen left as it is).
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  virtual void CaptureScreen(unsigned char* bits, int width, int height) = 0;

  // Describes the window `nativeId`, mapped or not. False when there is no
  // such window, or it is not one we can draw into.
  virtual bool DescribeWindow(uintptr_t nativeId, ForeignWindow* window) = 0;
  // The window that stands for the whole screen: the virtual root that a
  // desktop puts over the root, else the root.
  virtual uintptr_t VirtualRootWindow() = 0;
  // A new ordinary top-level window of that size and title, placed by the
  // window manager at (0, 0) and shown; 0 when none can be made.
  virtual uintptr_t CreatePlainWindow(int width, int height, const char* title) = 0;
  // The desktop picture that an XScreenSaver daemon left on the window
  // `nativeId` when it blanked the screen (its _SCREENSAVER_SCREENSHOT
  // pixmap) and the picture's size. False when there is none.
  virtual bool FindScreenshot(uintptr_t nativeId, uintptr_t* pixmap, int* width, int* height) = 0;
  // Copies the rectangle `part` of the pixmap into `picture` (of that
  // size). False when the pixmap cannot be read.
  virtual bool ReadPixmap(uintptr_t pixmap, const RECT& part, ScreenPicture* picture) = 0;

  // The window `nativeId` as the screen of `picture` (which must outlive
  // the target): the screen's size is the picture's, and the window's own
  // size changes are heard from now on. Null when there is no such window.
  virtual std::unique_ptr<ForeignTarget> MakeTarget(uintptr_t nativeId,
                                                    const ScreenPicture& picture) = 0;
};

}  // namespace x11
}  // namespace platform
