// A helper of the preview's end-to-end tests (not part of the saver).
//   vitrascope-preview-tool close ID
//       asks the window ID (hexadecimal 0x... or decimal) to close, as a
//       window manager's close button does: a WM_DELETE_WINDOW message.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) return 1;
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "close") != 0) {
    std::fprintf(stderr, "usage: %s close ID\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "%s: no display\n", argv[0]);
    return 1;
  }
  const int status = Close(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)));
  XCloseDisplay(display);
  return status;
}
