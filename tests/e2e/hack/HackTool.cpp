// A helper of the hack's end-to-end tests (not part of the saver).
//   vitrascope-hack-tool widget W H [screenshot|plain [X]]
//       shows a grey top-level window at (X, 40), X 40 unless given, with a
//       W x H child window 20 pixels inside it, as a settings dialog holds
//       its preview widget; with `screenshot`, first copies the screen into
//       a pixmap and names it in the child's _SCREENSAVER_SCREENSHOT
//       property, as the daemon does for its windows. Prints "ready
//       0xCHILD" once shown, runs until killed.
//   vitrascope-hack-tool destroy ID
//       destroys the window ID (any client's, as a daemon or a window
//       manager may), and returns once the server has.
//   vitrascope-hack-tool vroot WINDOW ID
//       names ID as the virtual root in WINDOW's __SWM_VROOT property, as a
//       desktop that covers the root does on a child of the root.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kHostAt = 40;
constexpr int kInset = 20;

Pixmap CopyOfScreen(Display* display, int screen) {
  const Window root = RootWindow(display, screen);
  const unsigned width = static_cast<unsigned>(DisplayWidth(display, screen));
  const unsigned height = static_cast<unsigned>(DisplayHeight(display, screen));
  Pixmap pixmap = XCreatePixmap(display, root, width, height,
                                static_cast<unsigned>(DefaultDepth(display, screen)));
  XGCValues values{};
  values.subwindow_mode = IncludeInferiors;
  GC gc = XCreateGC(display, root, GCSubwindowMode, &values);
  XCopyArea(display, root, pixmap, gc, 0, 0, width, height, 0, 0);
  XFreeGC(display, gc);
  return pixmap;
}

int Widget(int width, int height, bool screenshot, int hostX) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const Pixmap pixmap = screenshot ? CopyOfScreen(display, screen) : 0;
  const unsigned long grey = 0x808080;
  Window host =
      XCreateSimpleWindow(display, root, hostX, kHostAt, static_cast<unsigned>(width + 2 * kInset),
                          static_cast<unsigned>(height + 2 * kInset), 0, 0, grey);
  Window child = XCreateSimpleWindow(display, host, kInset, kInset, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0);
  if (pixmap != 0) {
    const long id = static_cast<long>(pixmap);
    XChangeProperty(display, child, XInternAtom(display, "_SCREENSAVER_SCREENSHOT", False),
                    XA_PIXMAP, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&id), 1);
  }
  XStoreName(display, host, "hack-tool host");
  XSelectInput(display, child, StructureNotifyMask);
  XMapWindow(display, child);
  XMapWindow(display, host);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != MapNotify);
  XSync(display, False);
  std::printf("ready 0x%lx\n", static_cast<unsigned long>(child));
  std::fflush(stdout);
  for (;;) pause();
}

int Destroy(const char* id) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  XDestroyWindow(display, static_cast<Window>(std::strtoul(id, nullptr, 0)));
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

int VirtualRoot(const char* window, const char* id) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const long root = static_cast<long>(std::strtoul(id, nullptr, 0));
  XChangeProperty(display, static_cast<Window>(std::strtoul(window, nullptr, 0)),
                  XInternAtom(display, "__SWM_VROOT", False), XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&root), 1);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && argc <= 6 && std::strcmp(argv[1], "widget") == 0) {
    const bool screenshot = argc >= 5 && std::strcmp(argv[4], "screenshot") == 0;
    const int hostX = argc == 6 ? std::atoi(argv[5]) : kHostAt;
    return Widget(std::atoi(argv[2]), std::atoi(argv[3]), screenshot, hostX);
  }
  if (argc == 3 && std::strcmp(argv[1], "destroy") == 0) return Destroy(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "vroot") == 0) return VirtualRoot(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: vitrascope-hack-tool widget W H [screenshot|plain [X]]\n"
               "       vitrascope-hack-tool destroy ID\n"
               "       vitrascope-hack-tool vroot WINDOW ID\n");
  return 2;
}
