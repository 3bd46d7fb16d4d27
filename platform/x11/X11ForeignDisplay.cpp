// BACKEND      x11: the display of a program that draws into windows it did
//              not make (the XScreenSaver hack).
// SUPPORTS     describing a window that is not ours (its place, whether it
//              is top-level, whether its pixels are the screen's own
//              format); the virtual root (__SWM_VROOT) or the root; an
//              ordinary top-level window of our own; a capture of the whole
//              screen (X11ScreenTransfer.cpp); a window made the screen of
//              a picture (X11ForeignTarget.cpp).
// LIMITATIONS  windows of the default screen whose visual has the default
//              visual's depth and channels only.
// CONFIGURE    DISPLAY; VITRASCOPE_X11_NO_SHM=1 forces plain transfers.
// DEPENDS      Xlib.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

#include "platform/xlib/X11ErrorHandling.h"
#include "platform/x11/X11ForeignDisplayImpl.h"
#include "platform/x11/X11SharedRequests.h"

namespace platform::x11 {
namespace {

bool SharedMemoryWanted() {
  const char* off = std::getenv("VITRASCOPE_X11_NO_SHM");
  return off == nullptr || std::strcmp(off, "1") != 0;
}

// The window's parent, or 0 when it has none (the root) or is gone.
Window ParentOf(Display* display, Window window) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  if (children != nullptr) XFree(children);
  return parent;
}

bool SameChannels(const Visual* a, const Visual* b) {
  return a->red_mask == b->red_mask && a->green_mask == b->green_mask &&
         a->blue_mask == b->blue_mask;
}

}  // namespace

std::unique_ptr<ForeignDisplay> ForeignDisplay::Open() {
  InstallErrorHandlers();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  if (!IsSupportedScreen(display)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<X11ForeignDisplay>(display);
}

X11ForeignDisplay::X11ForeignDisplay(Display* display)
    : display_(display),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)),
      transfer_(std::make_unique<ScreenTransfer>(display, screen_, SharedMemoryWanted())) {}

X11ForeignDisplay::~X11ForeignDisplay() {
  // Our window goes with the connection.
  transfer_.reset();
  XCloseDisplay(display_);
}

void X11ForeignDisplay::CaptureScreen(unsigned char* bits, int width, int height) {
  transfer_->Capture(ScreenWidth(), ScreenHeight(), bits, width, height);
}

bool X11ForeignDisplay::DescribeWindow(uintptr_t nativeId, ForeignWindow* window) {
  if (nativeId == 0 || window == nullptr) return false;
  const Window id = static_cast<Window>(nativeId);
  XWindowAttributes attributes{};
  RECT rect{};
  if (!ReadWindowPlace(display_, root_, id, &attributes, &rect)) return false;
  if (attributes.c_class != InputOutput || attributes.depth != DefaultDepth(display_, screen_) ||
      !SameChannels(attributes.visual, DefaultVisual(display_, screen_))) {
    return false;
  }
  ErrorTrap trap(display_);
  const Window parent = id == root_ ? 0 : ParentOf(display_, id);
  if (trap.Failed()) return false;
  window->rect = rect;
  window->topLevel = id == root_ || parent == root_;
  return true;
}

uintptr_t X11ForeignDisplay::VirtualRootWindow() {
  const Atom virtualRoot = XInternAtom(display_, "__SWM_VROOT", True);
  if (virtualRoot == 0) return root_;
  // One trap for them all, so that each child costs its one request: a
  // child destroyed meanwhile fails its own and is passed over.
  ErrorTrap trap(display_);
  Window rootReturn = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) return root_;
  unsigned long found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    if (!QueryIdProperty(children[i], virtualRoot, XA_WINDOW, &found)) found = 0;
  }
  if (children != nullptr) XFree(children);
  return found != 0 ? static_cast<Window>(found) : root_;
}

uintptr_t X11ForeignDisplay::CreatePlainWindow(int width, int height, const char* title) {
  // Nothing shows before the first present; only its destruction is heard.
  const Window window =
      MakeTopLevelWindow(display_, root_, RECT{0, 0, width, height}, StructureNotifyMask);
  if (window == 0) return 0;
  XStoreName(display_, window, title);
  XClassHint hint{};
  hint.res_name = const_cast<char*>("vitrascope");
  hint.res_class = const_cast<char*>("Vitrascope");
  XSetClassHint(display_, window, &hint);
  XMapWindow(display_, window);
  XFlush(display_);
  return window;
}

std::unique_ptr<ForeignTarget> X11ForeignDisplay::MakeTarget(uintptr_t nativeId,
                                                             const ScreenPicture& picture) {
  const Window window = static_cast<Window>(nativeId);
  {
    // Its destruction, size changes and exposures are all we want to hear
    // of; input stays the daemon's. Asked before its size is read, so that
    // no change falls between the two.
    ErrorTrap trap(display_);
    XSelectInput(display_, window, StructureNotifyMask | ExposureMask);
    if (trap.Failed()) return nullptr;
  }
  ForeignWindow place;
  if (!DescribeWindow(nativeId, &place)) return nullptr;
  return std::make_unique<X11ForeignTarget>(*this, window, place.rect.right - place.rect.left,
                                            place.rect.bottom - place.rect.top, picture);
}

}  // namespace platform::x11
