// BACKEND      x11, for bench/ only: the root window's background.
// SUPPORTS     a picture or black as the background of the default screen's
//              root, repainted at once; it stays after the connection closes.
// LIMITATIONS  TrueColor screens only; the root's children are left as they are.
// DEPENDS      Xlib.
#include "platform/x11/bench/X11RootPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "platform/x11/tools/PlaceChannel.h"

#include <cstdlib>
#include <memory>

namespace platform::x11::bench {
namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

}  // namespace

bool RootSize(int* width, int* height) {
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) return false;
  const int screen = DefaultScreen(display.get());
  *width = DisplayWidth(display.get(), screen);
  *height = DisplayHeight(display.get(), screen);
  return true;
}

bool ShowOnRoot(const std::vector<uint32_t>& pixels, int width, int height) {
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!display || width <= 0 || height <= 0 ||
      pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return false;
  }
  Display* d = display.get();
  const int screen = DefaultScreen(d);
  Visual* visual = DefaultVisual(d, screen);
  if (visual->c_class != TrueColor) return false;
  const int depth = DefaultDepth(d, screen);
  const Window root = RootWindow(d, screen);
  XImage* image = XCreateImage(d, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) return false;
  image->data =
      static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * height, 1));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return false;
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = pixels[static_cast<size_t>(y) * width + x];
      XPutPixel(image, x, y,
                tools::PlaceChannel(colour >> 16 & 0xFF, visual->red_mask) |
                    tools::PlaceChannel(colour >> 8 & 0xFF, visual->green_mask) |
                    tools::PlaceChannel(colour & 0xFF, visual->blue_mask));
    }
  }
  const Pixmap pixmap = XCreatePixmap(d, root, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), static_cast<unsigned>(depth));
  GC gc = XCreateGC(d, pixmap, 0, nullptr);
  XPutImage(d, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  XFreeGC(d, gc);
  XDestroyImage(image);
  // The root keeps its own reference: the pixmap may go, with the connection.
  XSetWindowBackgroundPixmap(d, root, pixmap);
  XFreePixmap(d, pixmap);
  XClearWindow(d, root);
  XSync(d, False);
  return true;
}

bool ShowBlackRoot() {
  const DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) return false;
  Display* d = display.get();
  const int screen = DefaultScreen(d);
  const Window root = RootWindow(d, screen);
  XSetWindowBackground(d, root, BlackPixel(d, screen));
  XClearWindow(d, root);
  XSync(d, False);
  return true;
}

}  // namespace platform::x11::bench
