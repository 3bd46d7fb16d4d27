// How X errors are handled: Xlib's default handlers would end the process
// with a cryptic message, so ours report clearly, and code that touches a
// window that is not ours can catch the error instead.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// Installs our handlers for every connection of the process: a protocol
// error outside a trap is reported on stderr and the run goes on; a lost
// connection, whether a read or a write meets it (SIGPIPE is ignored from
// then on), ends the process with exit code 1. Installing again is harmless
// (after a library replaced them).
void InstallErrorHandlers();

// Errors of requests on `resource` (a window another client may destroy at
// any time) are not reported from now on, but set *failed. One resource per
// process; 0 stops watching.
void WatchResource(Display* display, XID resource, bool* failed);

// Catches the protocol errors of one connection while it lives; traps nest.
//   ErrorTrap trap(display);
//   XGetWindowAttributes(display, id, &attributes);
//   if (trap.Failed()) ...
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits for the server to answer every request sent so far, then tells
  // whether any of them failed since the trap was set.
  bool Failed();
  // The first error's code (BadWindow, ...), 0 when none.
  int ErrorCode() const { return errorCode_; }

 private:
  friend int HandleProtocolError(Display* display, XErrorEvent* error);

  Display* display_;
  ErrorTrap* outer_;
  int errorCode_ = 0;
};

}  // namespace platform::x11
