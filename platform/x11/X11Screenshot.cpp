// BACKEND      x11: the desktop picture an XScreenSaver daemon leaves.
// SUPPORTS     a window's property that holds one id; the
//              _SCREENSAVER_SCREENSHOT property (PIXMAP, format 32) on
//              a window and the pixmap's size; any rectangle of a pixmap of
//              the screen's depth, read into a 24-bit picture in any
//              TrueColor format (X11Pixels.cpp).
// LIMITATIONS  pixmaps of the default visual's depth only; one plain
//              XGetImage, so the part is read once, not kept in step.
// DEPENDS      Xlib.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/x11/X11ForeignDisplayImpl.h"
#include "platform/x11/X11Pixels.h"
#include "platform/xlib/X11ErrorHandling.h"

namespace platform::x11 {

bool X11ForeignDisplay::ReadIdProperty(Window window, Atom property, Atom type,
                                       unsigned long* value) {
  ErrorTrap trap(display_);
  const bool found = QueryIdProperty(window, property, type, value);
  return found && !trap.Failed();
}

bool X11ForeignDisplay::QueryIdProperty(Window window, Atom property, Atom type,
                                        unsigned long* value) {
  Atom actualType = 0;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display_, window, property, 0, 1, False, type, &actualType,
                                        &format, &items, &after, &data) == Success &&
                     actualType == type && format == 32 && items == 1;
  // Format 32 items come as longs.
  if (found) *value = *reinterpret_cast<unsigned long*>(data);
  if (data != nullptr) XFree(data);
  return found;
}

bool X11ForeignDisplay::FindScreenshot(uintptr_t nativeId, uintptr_t* pixmap, int* width,
                                       int* height) {
  const Atom property = XInternAtom(display_, "_SCREENSAVER_SCREENSHOT", True);
  if (nativeId == 0 || property == 0) return false;
  unsigned long found = 0;
  if (!ReadIdProperty(static_cast<Window>(nativeId), property, XA_PIXMAP, &found)) return false;
  ErrorTrap trap(display_);
  Window root = 0;
  int x = 0;
  int y = 0;
  unsigned pixmapWidth = 0;
  unsigned pixmapHeight = 0;
  unsigned border = 0;
  unsigned depth = 0;
  if (!XGetGeometry(display_, static_cast<Pixmap>(found), &root, &x, &y, &pixmapWidth,
                    &pixmapHeight, &border, &depth) ||
      trap.Failed() || depth != static_cast<unsigned>(DefaultDepth(display_, screen_))) {
    return false;
  }
  *pixmap = found;
  *width = static_cast<int>(pixmapWidth);
  *height = static_cast<int>(pixmapHeight);
  return true;
}

bool X11ForeignDisplay::ReadPixmap(uintptr_t pixmap, const RECT& part, ScreenPicture* picture) {
  const int width = part.right - part.left;
  const int height = part.bottom - part.top;
  if (pixmap == 0 || width <= 0 || height <= 0) return false;
  ErrorTrap trap(display_);
  XImage* image =
      XGetImage(display_, static_cast<Drawable>(pixmap), part.left, part.top,
                static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr || trap.Failed()) {
    if (image != nullptr) XDestroyImage(image);
    return false;
  }
  Visual* visual = DefaultVisual(display_, screen_);
  const PixelFormat format(
      static_cast<uint32_t>(visual->red_mask), static_cast<uint32_t>(visual->green_mask),
      static_cast<uint32_t>(visual->blue_mask), DefaultDepth(display_, screen_));
  PixelRows rows;
  rows.data = reinterpret_cast<unsigned char*>(image->data);
  rows.bytesPerLine = image->bytes_per_line;
  rows.bitsPerPixel = image->bits_per_pixel;
  rows.mostSignificantFirst = image->byte_order == MSBFirst;
  picture->width = width;
  picture->height = height;
  picture->bits.assign(static_cast<size_t>(DibStride(width)) * height, 0);
  format.ImageToPicture(rows, width, height, picture->bits.data(), width, height);
  XDestroyImage(image);
  return true;
}

}  // namespace platform::x11
