// BACKEND      x11: a probe for the end-to-end tests (not part of the saver).
// SUPPORTS     vitrascope-x11-probe picture X Y W H [SEED]
//                  shows a window of a fixed colourful pattern (every pixel
//                  different from its neighbours; SEED picks another one,
//                  0 by default), repainting it whenever it
//                  is uncovered; prints "ready 0xID" once painted, runs until
//                  killed.
//              vitrascope-x11-probe screensaver
//                  prints the X screen saver's state: on, off, cycle or
//                  disabled.
//              vitrascope-x11-probe grabs
//                  prints "keyboard=held|free pointer=held|free": whether
//                  another client holds the keyboard and pointer grabs.
//              vitrascope-x11-probe gone 0xID
//                  prints "watching" once it listens, then waits until the
//                  top-level window 0xID leaves the screen (unmapped or
//                  destroyed) and prints "gone MICROSECONDS" (the real-time
//                  clock, as bash's EPOCHREALTIME).
// LIMITATIONS  TrueColor screens only.
// DEPENDS      Xlib, libXss.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/x11/tools/PlaceChannel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using platform::x11::tools::PlaceChannel;

XImage* MakePattern(Display* display, int screen, int width, int height, uint32_t seed) {
  Visual* visual = DefaultVisual(display, screen);
  const int depth = DefaultDepth(display, screen);
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  image->data =
      static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * height, 1));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t v = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
      v += seed * 0x27D4EB2Fu;
      v ^= v >> 15;
      v *= 0x2C1B3C6Du;
      v ^= v >> 12;
      const unsigned long pixel = PlaceChannel(v & 0xFF, visual->red_mask) |
                                  PlaceChannel((v >> 8) & 0xFF, visual->green_mask) |
                                  PlaceChannel((v >> 16) & 0xFF, visual->blue_mask);
      XPutPixel(image, x, y, pixel);
    }
  }
  return image;
}

int ShowPicture(int x, int y, int width, int height, uint32_t seed) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.event_mask = ExposureMask;
  Window window =
      XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, "vitrascope probe picture");
  XSizeHints hints{};
  hints.flags = USPosition | USSize;
  hints.x = x;
  hints.y = y;
  hints.width = width;
  hints.height = height;
  XSetWMNormalHints(display, window, &hints);
  XImage* image = MakePattern(display, screen, width, height, seed);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XMapWindow(display, window);
  bool announced = false;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != Expose) continue;
    const XExposeEvent& e = event.xexpose;
    XPutImage(display, window, gc, image, e.x, e.y, e.x, e.y, static_cast<unsigned>(e.width),
              static_cast<unsigned>(e.height));
    if (e.count == 0 && !announced) {
      XSync(display, False);
      std::printf("ready 0x%lx\n", window);
      std::fflush(stdout);
      announced = true;
    }
  }
}

int PrintScreenSaverState() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) return 1;
  const char* state = info->state == ScreenSaverOn      ? "on"
                      : info->state == ScreenSaverOff   ? "off"
                      : info->state == ScreenSaverCycle ? "cycle"
                                                        : "disabled";
  std::printf("%s\n", state);
  XFree(info);
  XCloseDisplay(display);
  return 0;
}

const char* Holder(int status) {
  return status == AlreadyGrabbed || status == GrabFrozen ? "held" : "free";
}

int PrintGrabs() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const Window root = DefaultRootWindow(display);
  const int keyboard =
      XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
  if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
  std::printf("keyboard=%s pointer=%s\n", Holder(keyboard), Holder(pointer));
  XCloseDisplay(display);
  return 0;
}

int WaitUntilGone(Window window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  // Unmaps and destroys of the root's children reach the root's listeners.
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  std::printf("watching\n");
  std::fflush(stdout);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    const bool gone = (event.type == UnmapNotify && event.xunmap.window == window) ||
                      (event.type == DestroyNotify && event.xdestroywindow.window == window);
    if (!gone) continue;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("gone %lld\n", static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
    XCloseDisplay(display);
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 6 || argc == 7) && std::strcmp(argv[1], "picture") == 0) {
    const uint32_t seed = argc == 7 ? static_cast<uint32_t>(std::strtoul(argv[6], nullptr, 10)) : 0;
    return ShowPicture(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::atoi(argv[5]), seed);
  }
  if (argc == 2 && std::strcmp(argv[1], "screensaver") == 0) return PrintScreenSaverState();
  if (argc == 2 && std::strcmp(argv[1], "grabs") == 0) return PrintGrabs();
  if (argc == 3 && std::strcmp(argv[1], "gone") == 0) {
    return WaitUntilGone(static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  }
  std::fprintf(stderr, "usage: %s picture X Y W H [SEED] | screensaver | grabs | gone 0xID\n",
               argv[0]);
  return 2;
}
