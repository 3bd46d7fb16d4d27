// BACKEND      x11: screen lock detection.
// SUPPORTS     XScreenSaver's lock (_SCREENSAVER_STATUS); any locker that
//              holds the keyboard or pointer grab (xsecurelock, i3lock, ...).
// LIMITATIONS  a grab held for a second by a client that is no locker
//              counts as a lock.
// DEPENDS      Xlib.
#include "platform/x11/X11LockDetection.h"

#include <X11/Xatom.h>

#include <chrono>
#include <thread>

namespace platform::x11 {
namespace {

constexpr int kGrabTries = 10;
constexpr auto kGrabPause = std::chrono::milliseconds(100);

bool XScreenSaverLocked(Display* display, Window root) {
  const Atom status = XInternAtom(display, "_SCREENSAVER_STATUS", True);
  const Atom lock = XInternAtom(display, "LOCK", True);
  if (status == None || lock == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, status, 0, 1, False, XA_INTEGER, &type, &format, &count,
                         &after, &data) != Success) {
    return false;
  }
  // Format 32 comes as longs, whatever their size.
  const bool locked = type == XA_INTEGER && format == 32 && count >= 1 &&
                      static_cast<Atom>(reinterpret_cast<long*>(data)[0]) == lock;
  if (data != nullptr) XFree(data);
  return locked;
}

// Takes both grabs and gives them back at once: false when another client
// holds either.
bool GrabsFree(Display* display, Window root) {
  const int keyboard =
      XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  const int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync,
                                   GrabModeAsync, None, None, CurrentTime);
  if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
  XFlush(display);
  return keyboard == GrabSuccess && pointer == GrabSuccess;
}

}  // namespace

const char* ScreenLockHolder(Display* display, Window root) {
  if (XScreenSaverLocked(display, root)) return "XScreenSaver's lock";
  for (int attempt = 0; attempt < kGrabTries; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kGrabPause);
    if (GrabsFree(display, root)) return nullptr;
  }
  return "another client keeps the keyboard or the pointer grabbed, as a locker does";
}

}  // namespace platform::x11
