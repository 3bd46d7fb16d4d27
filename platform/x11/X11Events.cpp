// BACKEND      x11: events into messages, and the pointer.
// SUPPORTS     MotionNotify -> WM_MOUSEMOVE (window coordinates in lParam),
//              KeyPress/KeyRelease -> WM_KEYDOWN/WM_KEYUP, buttons 1-3 ->
//              WM_[LMR]BUTTONDOWN/UP; a window destroyed by the server
//              (a preview host went) -> WM_DESTROY; the window manager's
//              WM_DELETE_WINDOW -> WM_CLOSE; the root's size changes; the
//              full-screen window raised again when covered; grabs retried.
// LIMITATIONS  the wheel (buttons 4 and up) and every other event are
//              dropped; no WM_CHAR.
// DEPENDS      Xlib.
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>

#include "platform/linux/WindowTable.h"
#include "platform/x11/X11BackendImpl.h"
#include "platform/x11/X11Keys.h"

namespace platform::x11 {
namespace {

// The lParam of a key message: repeat count 1 and the scan code.
LPARAM KeyData(unsigned keycode, bool released) {
  DWORD data = 1 | ((static_cast<DWORD>(keycode - 8) & 0xFF) << 16);
  if (released) data |= 0xC0000000u;
  return static_cast<LPARAM>(data);
}

UINT ButtonMessage(unsigned button, bool pressed) {
  switch (button) {
    case Button1:
      return pressed ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case Button2:
      return pressed ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case Button3:
      return pressed ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default:
      return 0;
  }
}

void PostKey(HWND window, XKeyEvent key, bool released) {
  const unsigned virtualKey = VirtualKeyOf(XLookupKeysym(&key, 0));
  PostMessageA(window, released ? WM_KEYUP : WM_KEYDOWN, virtualKey,
               KeyData(key.keycode, released));
}

}  // namespace

void X11Backend::PumpEvents() {
  if (grabWindow_ != 0 && (!keyboardGrabbed_ || !pointerGrabbed_) && Clock::now() >= nextGrabTry_) {
    GrabInput(grabWindow_);
  }
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    HandleEvent(event);
  }
}

void X11Backend::WaitForEvents() {
  if (XPending(display_) > 0) return;
  // Grabs still wanted are retried on their own schedule.
  pollfd connection = {ConnectionNumber(display_), POLLIN, 0};
  poll(&connection, 1, grabWindow_ != 0 ? 100 : -1);
}

void X11Backend::HandleEvent(const XEvent& event) {
  if (event.type == ConfigureNotify && event.xconfigure.window == root_) {
    screenWidth_ = event.xconfigure.width;
    screenHeight_ = event.xconfigure.height;
    return;
  }
  if (event.type == VisibilityNotify && event.xvisibility.state != VisibilityUnobscured) {
    RaiseObscuredPopup(event.xvisibility.window);
    return;
  }
  WindowRecord* record = FindWindowByNative(event.xany.window);
  if (record == nullptr) return;
  switch (event.type) {
    case MotionNotify:
      lastPointer_ = {event.xmotion.x_root, event.xmotion.y_root};
      PostMessageA(record->handle, WM_MOUSEMOVE, 0, MAKELPARAM(event.xmotion.x, event.xmotion.y));
      break;
    case KeyPress:
    case KeyRelease:
      PostKey(record->handle, event.xkey, event.type == KeyRelease);
      break;
    case ButtonPress:
    case ButtonRelease:
      if (const UINT message = ButtonMessage(event.xbutton.button, event.type == ButtonPress)) {
        PostMessageA(record->handle, message, 0, MAKELPARAM(event.xbutton.x, event.xbutton.y));
      }
      break;
    case ClientMessage:
      if (event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) ==
                                            XInternAtom(display_, "WM_DELETE_WINDOW", True)) {
        PostMessageA(record->handle, WM_CLOSE, 0, 0);
      }
      break;
    case DestroyNotify:
      if (event.xdestroywindow.window == event.xdestroywindow.event) {
        ForgetDestroyedWindow(*record);
        PostMessageA(record->handle, WM_DESTROY, 0, 0);
      }
      break;
    default:
      break;
  }
}

void X11Backend::ForgetDestroyedWindow(WindowRecord& window) {
  const Window native = static_cast<Window>(window.native);
  if (native == grabWindow_) ReleaseInput();
  if (native == popup_) popup_ = 0;
  windows_.erase(std::remove(windows_.begin(), windows_.end(), native), windows_.end());
  // Nothing may name the dead window again, at exit least of all.
  window.native = 0;
}

POINT X11Backend::CursorPos() {
  Window rootReturn = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned buttons = 0;
  // False when the pointer is on another screen: keep the last position.
  if (XQueryPointer(display_, root_, &rootReturn, &child, &rootX, &rootY, &windowX, &windowY,
                    &buttons)) {
    lastPointer_ = {rootX, rootY};
  }
  return lastPointer_;
}

}  // namespace platform::x11
