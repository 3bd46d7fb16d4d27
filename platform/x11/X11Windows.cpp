// BACKEND      x11: our windows.
// SUPPORTS     WS_POPUP: an override-redirect window over the given screen
//              rectangle, without background (it leaves the screen as it
//              is) and without painting of its own, raised above every
//              window when shown and raised again when something covers it;
//              it holds the keyboard and pointer grabs while it shows, and
//              is not made while a screen locker holds the screen
//              (X11LockDetection.cpp).
//              WS_CHILD: an input-only child of a foreign window (a preview
//              host) or of one of ours; it gets WM_DESTROY when the server
//              destroys it with its parent. Neither style: an ordinary
//              top-level window that the window manager places and
//              decorates (debug mode), without background and grabs; the
//              manager's close request arrives as WM_CLOSE. The rectangle
//              of a foreign window.
// LIMITATIONS  a grab another client holds is retried every 100 ms; raising
//              against another always-on-top client is limited to twice a
//              second, so that the two never fight without end.
// DEPENDS      Xlib.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/linux/ProgramName.h"
#include "platform/linux/WindowTable.h"
#include "platform/x11/X11BackendImpl.h"
#include "platform/x11/X11LockDetection.h"
#include "platform/x11/X11SharedRequests.h"
#include "platform/xlib/X11ErrorHandling.h"

namespace platform::x11 {
namespace {

constexpr long kInputEvents =
    PointerMotionMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask;
constexpr unsigned kPointerGrabEvents = PointerMotionMask | ButtonPressMask | ButtonReleaseMask;
constexpr auto kGrabRetry = std::chrono::milliseconds(100);
constexpr auto kRaisePause = std::chrono::milliseconds(500);

unsigned Extent(LONG from, LONG to) { return static_cast<unsigned>(std::max<LONG>(1, to - from)); }

void NameWindow(Display* display, Window window, const WindowRecord& record) {
  XStoreName(display, window, record.title.c_str());
  XClassHint hint{};
  hint.res_name = const_cast<char*>(record.className.c_str());
  hint.res_class = const_cast<char*>(record.className.c_str());
  XSetClassHint(display, window, &hint);
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

}  // namespace

bool X11Backend::CreateNativeWindow(WindowRecord& window) {
  Window native = 0;
  if (window.style & WS_CHILD) {
    native = CreateChild(window);
  } else if (window.style & WS_POPUP) {
    native = CreatePopup(window);
  } else {
    native = CreateTopLevel(window);
  }
  if (native == 0) return false;
  window.native = native;
  windows_.push_back(native);
  ApplyCursor(native);
  return true;
}

Window X11Backend::CreatePopup(const WindowRecord& window) {
  // Over a lock the saver would hide the lock's dialog and hold the screen
  // until the unlock: it shows nothing.
  if (const char* holder = ScreenLockHolder(display_, root_)) {
    std::fprintf(stderr, "%s: the screen is locked (%s); the saver shows nothing\n", ProgramName(),
                 holder);
    return 0;
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixmap = None;  // mapping it must not touch the screen
  attributes.border_pixel = 0;
  attributes.backing_store = NotUseful;
  attributes.event_mask = kInputEvents | VisibilityChangeMask;
  const RECT& rect = window.rect;
  Window native = XCreateWindow(
      display_, root_, rect.left, rect.top, Extent(rect.left, rect.right),
      Extent(rect.top, rect.bottom), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWBackingStore | CWEventMask,
      &attributes);
  NameWindow(display_, native, window);
  // A compositor should leave a full-screen picture alone.
  const long bypass = 1;
  XChangeProperty(display_, native, XInternAtom(display_, "_NET_WM_BYPASS_COMPOSITOR", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&bypass),
                  1);
  return native;
}

Window X11Backend::CreateChild(const WindowRecord& window) {
  Window parent = 0;
  RECT origin{};
  if (window.parentNative != 0) {
    parent = static_cast<Window>(window.parentNative);
    if (!ForeignWindowRect(window.parentNative, &origin)) return 0;
  } else if (const WindowRecord* ours = FindWindowRecord(window.parent)) {
    parent = static_cast<Window>(ours->native);
    origin = ours->rect;
  }
  if (parent == 0) return 0;
  XSetWindowAttributes attributes{};
  // StructureNotify: the host can be destroyed, and this window with it.
  attributes.event_mask = kInputEvents | StructureNotifyMask;
  const RECT& rect = window.rect;
  ErrorTrap trap(display_);
  // Input only: the child must never paint over what the preview draws.
  Window native = XCreateWindow(display_, parent, rect.left - origin.left, rect.top - origin.top,
                                Extent(rect.left, rect.right), Extent(rect.top, rect.bottom), 0, 0,
                                InputOnly, CopyFromParent, CWEventMask, &attributes);
  if (trap.Failed()) return 0;
  NameWindow(display_, native, window);
  return native;
}

Window X11Backend::CreateTopLevel(const WindowRecord& window) {
  const Window native = MakeTopLevel(window.rect, kInputEvents);
  NameWindow(display_, native, window);
  return native;
}

Window X11Backend::MakeTopLevel(const RECT& rect, long eventMask) {
  return MakeTopLevelWindow(display_, root_, rect, eventMask);
}

void X11Backend::ShowNativeWindow(WindowRecord& window, bool show) {
  const Window native = static_cast<Window>(window.native);
  if (native == 0) return;
  const bool popup = (window.style & WS_POPUP) != 0;
  if (!show) {
    if (native == grabWindow_) ReleaseInput();
    if (native == popup_) popup_ = 0;
    XUnmapWindow(display_, native);
    XFlush(display_);
    return;
  }
  if (!popup) {
    XMapWindow(display_, native);
    XFlush(display_);
    return;
  }
  XMapRaised(display_, native);
  popup_ = native;
  popupRect_ = window.rect;
  GrabInput(native);
  XFlush(display_);
}

void X11Backend::GrabInput(Window window) {
  grabWindow_ = window;
  if (!keyboardGrabbed_) {
    keyboardGrabbed_ = XGrabKeyboard(display_, window, False, GrabModeAsync, GrabModeAsync,
                                     CurrentTime) == GrabSuccess;
  }
  if (!pointerGrabbed_) {
    pointerGrabbed_ = XGrabPointer(display_, window, False, kPointerGrabEvents, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
  }
  nextGrabTry_ = Clock::now() + kGrabRetry;
}

void X11Backend::ReleaseInput() {
  if (keyboardGrabbed_) XUngrabKeyboard(display_, CurrentTime);
  if (pointerGrabbed_) XUngrabPointer(display_, CurrentTime);
  keyboardGrabbed_ = false;
  pointerGrabbed_ = false;
  grabWindow_ = 0;
}

Window X11Backend::PresentTarget(int* x, int* y) const {
  // Drawing into our own full-screen window rather than the root keeps the
  // picture visible under a compositing manager.
  *x = 0;
  *y = 0;
  if (popup_ != 0) {
    *x = -popupRect_.left;
    *y = -popupRect_.top;
    return popup_;
  }
  if (host_.window != 0) {
    if (host_.gone) return 0;
    *x = -host_.rect.left;
    *y = -host_.rect.top;
    return host_.window;
  }
  return root_;
}

void X11Backend::TakeHost(Window window, const XWindowAttributes& attributes, const RECT& place) {
  // The transfer's images and GC are the root's depth; a host of another
  // (an ARGB window) could not take them, and is drawn through the root.
  if (attributes.depth != DefaultDepth(display_, screen_) ||
      attributes.visual != DefaultVisual(display_, screen_)) {
    return;
  }
  host_ = Host{window, place, false};
  // A host destroyed between two frames: the next present's error says so.
  WatchResource(display_, window, &host_.gone);
}

void X11Backend::RaiseObscuredPopup(Window window) {
  if (window != popup_) return;
  const Clock::time_point now = Clock::now();
  if (now < nextRaise_) return;
  nextRaise_ = now + kRaisePause;
  XRaiseWindow(display_, window);
}

bool X11Backend::ForeignWindowRect(uintptr_t nativeId, RECT* rect) {
  if (nativeId == 0 || rect == nullptr) return false;
  XWindowAttributes attributes{};
  RECT place{};
  if (!ReadForeignWindow(static_cast<Window>(nativeId), &attributes, &place)) return false;
  if (attributes.map_state != IsViewable) return false;
  if (host_.window != static_cast<Window>(nativeId)) {
    TakeHost(static_cast<Window>(nativeId), attributes, place);
  }
  *rect = place;
  return true;
}

bool X11Backend::ReadForeignWindow(Window window, XWindowAttributes* attributes, RECT* rect) {
  return ReadWindowPlace(display_, root_, window, attributes, rect);
}

}  // namespace platform::x11
