// BACKEND      x11: what the backend and the foreign display ask alike.
// SUPPORTS     the screen's format check; plain top-level windows; a
//              window's place on the root.
// DEPENDS      Xlib.
#include "platform/x11/X11SharedRequests.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

#include "platform/linux/ProgramName.h"
#include "platform/x11/X11Pixels.h"
#include "platform/xlib/X11ErrorHandling.h"

namespace platform::x11 {
namespace {

// Serves requests on a caller's connection and keeps no state between calls. One part judges the
// default screen's pixel format, one creates a top-level window and sets its window manager hints,
// and one reads a window that may vanish at any moment. Extent keeps sizes at 1 or more, because X
// refuses a zero width or height: from 10 to 4 gives 1.
unsigned Extent(LONG from, LONG to) { return static_cast<unsigned>(std::max<LONG>(1, to - from)); }

// Colour channels in the pixel, of a size the conversion knows.
bool HasChannels(Display* display) {
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  if (visual->c_class != TrueColor && visual->c_class != DirectColor) return false;
  // The depth alone doesn't tell how pixels are stored (depth 24 usually takes 32 bits), so Xlib
  // works it out for an image without pixel data.
  XImage* probe =
      XCreateImage(display, visual, static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                   0, nullptr, 1, 1, 32, 0);
  if (probe == nullptr) return false;
  const bool supported = PixelFormat::Supports(probe->bits_per_pixel);
  XDestroyImage(probe);
  return supported;
}

}  // namespace

bool IsSupportedScreen(Display* display) {
  if (HasChannels(display)) return true;
  std::fprintf(stderr,
               "%s: the X screen \"%s\" has no colour channels of its own (a palette, "
               "or an unusual pixel size); only TrueColor and DirectColor screens of 8, 16, 24 "
               "or 32 bits per pixel are supported\n",
               ProgramName(), DisplayString(display));
  return false;
}

Window MakeTopLevelWindow(Display* display, Window root, const RECT& rect, long eventMask) {
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // the picture drawn onto the screen stays
  attributes.event_mask = eventMask;
  Window native = XCreateWindow(display, root, rect.left, rect.top, Extent(rect.left, rect.right),
                                Extent(rect.top, rect.bottom), 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
  if (native == 0) return 0;
  XSizeHints hints{};
  // Marks place and size as the user's choice, which window managers usually honour over their own
  // placement.
  hints.flags = USPosition | USSize;
  hints.x = rect.left;
  hints.y = rect.top;
  hints.width = static_cast<int>(Extent(rect.left, rect.right));
  hints.height = static_cast<int>(Extent(rect.top, rect.bottom));
  XSetWMNormalHints(display, native, &hints);
  // With this protocol set, a close request arrives as a ClientMessage instead of the manager
  // cutting the connection.
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, native, &deleteWindow, 1);
  return native;
}

bool ReadWindowPlace(Display* display, Window root, Window window, XWindowAttributes* attributes,
                     RECT* rect) {
  // The window may be destroyed between the two requests, so each is checked; Xlib's default error
  // handler would end the process.
  ErrorTrap trap(display);
  if (!XGetWindowAttributes(display, window, attributes) || trap.Failed()) return false;
  int x = 0;
  int y = 0;
  Window child = 0;
  // The attributes' x and y are relative to the parent, perhaps a manager's frame, so the origin
  // is translated: 800 x 600 at (100, 50) gives {100, 50, 900, 650}.
  if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) || trap.Failed()) {
    return false;
  }
  *rect = {x, y, x + attributes->width, y + attributes->height};
  return true;
}

}  // namespace platform::x11
