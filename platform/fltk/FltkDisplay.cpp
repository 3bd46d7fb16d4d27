// BACKEND      x11, wayland: FLTK's connection.
// SUPPORTS     one connection for every FLTK window of the process (message
//              boxes, the configuration dialog), separate from the saver's.
// LIMITATIONS  none known.
// DEPENDS      FLTK 1.3, Xlib.
#include "platform/fltk/FltkDisplay.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "platform/xlib/X11ErrorHandling.h"

namespace platform::x11 {

bool OpenFltkDisplay() {
  if (fl_display != nullptr) return true;
  // fl_open_display() without a display would exit on failure and install
  // FLTK's own error handlers; handing it a connection does neither.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  fl_open_display(display);
  InstallErrorHandlers();
  return true;
}

}  // namespace platform::x11
