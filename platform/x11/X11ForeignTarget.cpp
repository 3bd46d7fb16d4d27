// BACKEND      x11: a foreign window as the screen (the XScreenSaver hack).
// SUPPORTS     describing a window that is not ours (its place, whether it
//              is top-level, whether its pixels are the screen's own
//              format); the virtual root (__SWM_VROOT) or the root; an
//              ordinary top-level window of our own; presents into the
//              target window at (0, 0), the screen's size then being the
//              picture's; the target's destruction (DestroyNotify, or an
//              error on it) and its window manager's close request; a line
//              of text in its bottom-left corner; the target's size
//              changes (ConfigureNotify), for the caller to follow.
// LIMITATIONS  windows of the default screen whose visual has the default
//              visual's depth and channels only.
// DEPENDS      Xlib.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

#include "platform/x11/X11BackendImpl.h"
#include "platform/xlib/X11ErrorHandling.h"

namespace platform::x11 {
namespace {

constexpr int kTextMargin = 4;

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

bool X11Backend::DescribeForeignWindow(uintptr_t nativeId, ForeignWindow* window) {
  if (nativeId == 0 || window == nullptr) return false;
  const Window id = static_cast<Window>(nativeId);
  XWindowAttributes attributes{};
  RECT rect{};
  if (!ReadForeignWindow(id, &attributes, &rect)) return false;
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

bool X11Backend::ReadIdProperty(Window window, Atom property, Atom type, unsigned long* value) {
  ErrorTrap trap(display_);
  const bool found = QueryIdProperty(window, property, type, value);
  return found && !trap.Failed();
}

bool X11Backend::QueryIdProperty(Window window, Atom property, Atom type, unsigned long* value) {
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

uintptr_t X11Backend::VirtualRootWindow() {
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

uintptr_t X11Backend::CreatePlainWindow(int width, int height, const char* title) {
  // Nothing shows before the first present; only its destruction is heard.
  const Window window = MakeTopLevel(RECT{0, 0, width, height}, StructureNotifyMask);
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

bool X11Backend::UseWindowAsScreen(uintptr_t nativeId, int width, int height) {
  const Window window = static_cast<Window>(nativeId);
  if (window != root_) {
    // Its destruction and size changes are all we want to hear of; input
    // stays the daemon's. Asked before its size is read, so that no change
    // falls between the two.
    ErrorTrap trap(display_);
    XSelectInput(display_, window, StructureNotifyMask);
    if (trap.Failed()) return false;
  }
  ForeignWindow place;
  if (!DescribeForeignWindow(nativeId, &place)) return false;
  // Taken again after a size change: what drawing text took goes first.
  ReleaseTarget();
  target_ = Target{};
  target_.window = window;
  target_.width = place.rect.right - place.rect.left;
  target_.height = place.rect.bottom - place.rect.top;
  target_.newWidth = target_.width;
  target_.newHeight = target_.height;
  screenWidth_ = width > 0 ? width : target_.width;
  screenHeight_ = height > 0 ? height : target_.height;
  WatchResource(display_, window, &target_.gone);
  return true;
}

bool X11Backend::HandleTargetEvent(const XEvent& event) {
  if (target_.window == 0) return false;
  const Window window = event.xany.window;
  if (event.type == ConfigureNotify && event.xconfigure.window == target_.window) {
    target_.newWidth = event.xconfigure.width;
    target_.newHeight = event.xconfigure.height;
    return true;
  }
  if (window == root_ && event.type == ConfigureNotify) return true;
  if (window != target_.window) return false;
  if (event.type == DestroyNotify && event.xdestroywindow.window == target_.window) {
    target_.gone = true;
  } else if (event.type == ClientMessage && event.xclient.format == 32 &&
             static_cast<Atom>(event.xclient.data.l[0]) ==
                 XInternAtom(display_, "WM_DELETE_WINDOW", True)) {
    target_.gone = true;
  }
  return true;
}

bool X11Backend::TargetSizeChanged(int* width, int* height) {
  if (target_.window == 0 || target_.gone) return false;
  if (target_.newWidth == target_.width && target_.newHeight == target_.height) return false;
  *width = target_.newWidth;
  *height = target_.newHeight;
  return true;
}

void X11Backend::ReleaseTarget() {
  if (target_.font != nullptr) XFreeFont(display_, target_.font);
  if (target_.textGc != nullptr) XFreeGC(display_, target_.textGc);
  target_.font = nullptr;
  target_.textGc = nullptr;
  WatchResource(display_, 0, nullptr);
}

void X11Backend::DrawTargetText(const char* text) {
  if (target_.window == 0 || target_.gone) return;
  if (target_.textGc == nullptr) {
    XGCValues values{};
    values.foreground = WhitePixel(display_, screen_);
    values.background = BlackPixel(display_, screen_);
    values.graphics_exposures = False;
    target_.textGc = XCreateGC(display_, target_.window,
                               GCForeground | GCBackground | GCGraphicsExposures, &values);
    target_.font = XLoadQueryFont(display_, "fixed");
    if (target_.font != nullptr) XSetFont(display_, target_.textGc, target_.font->fid);
  }
  const int descent = target_.font != nullptr ? target_.font->descent : 2;
  XDrawImageString(display_, target_.window, target_.textGc, kTextMargin,
                   target_.height - kTextMargin - descent, text,
                   static_cast<int>(std::strlen(text)));
  XFlush(display_);
}

}  // namespace platform::x11
