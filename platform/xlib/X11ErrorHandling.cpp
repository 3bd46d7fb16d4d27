// BACKEND      x11: error handling.
// SUPPORTS     clear reports for protocol errors and for a lost connection
//              (found on a read or on a write: SIGPIPE is ignored);
//              error traps around requests on windows that are not ours;
//              a watched window whose errors mean it has gone.
// LIMITATIONS  Xlib's handlers are process-wide: a library that installs its
//              own (FLTK does when it opens its display itself) must be
//              followed by InstallErrorHandlers.
// DEPENDS      Xlib.
#include "platform/xlib/X11ErrorHandling.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/linux/ProgramName.h"

namespace platform::x11 {
namespace {

ErrorTrap* g_innermostTrap = nullptr;

struct WatchedResource {
  Display* display = nullptr;
  XID resource = 0;
  bool* failed = nullptr;
};
WatchedResource g_watched;

void ReportProtocolError(Display* display, const XErrorEvent& error) {
  char text[256] = "";
  XGetErrorText(display, error.error_code, text, sizeof text);
  std::fprintf(stderr, "%s: X error: %s (request %d.%d, resource 0x%lx); going on\n", ProgramName(),
               text, error.request_code, error.minor_code, error.resourceid);
}

[[noreturn]] int HandleLostConnection(Display* display) {
  std::fprintf(stderr, "%s: lost the X display \"%s\"; the saver ends\n", ProgramName(),
               display != nullptr ? DisplayString(display) : "");
  std::fflush(stderr);
  // Not exit(): destructors would talk to the dead connection again.
  std::_Exit(1);
}

}  // namespace

int HandleProtocolError(Display* display, XErrorEvent* error) {
  for (ErrorTrap* trap = g_innermostTrap; trap != nullptr; trap = trap->outer_) {
    if (trap->display_ != display) continue;
    if (trap->errorCode_ == 0) trap->errorCode_ = error->error_code;
    return 0;
  }
  if (g_watched.resource != 0 && g_watched.display == display &&
      error->resourceid == g_watched.resource) {
    *g_watched.failed = true;
    return 0;
  }
  ReportProtocolError(display, *error);
  return 0;
}

void InstallErrorHandlers() {
  XSetErrorHandler(HandleProtocolError);
  XSetIOErrorHandler(HandleLostConnection);
  // The server may close the socket between Xlib's poll and its write: the
  // write must fail and reach HandleLostConnection, not end the process.
  std::signal(SIGPIPE, SIG_IGN);
}

void WatchResource(Display* display, XID resource, bool* failed) {
  g_watched = WatchedResource{display, resource, failed};
}

ErrorTrap::ErrorTrap(Display* display) : display_(display), outer_(g_innermostTrap) {
  // Errors of earlier requests belong to whoever sent them, not to this trap.
  XSync(display_, False);
  g_innermostTrap = this;
}

ErrorTrap::~ErrorTrap() {
  XSync(display_, False);
  g_innermostTrap = outer_;
}

bool ErrorTrap::Failed() {
  XSync(display_, False);
  return errorCode_ != 0;
}

}  // namespace platform::x11
