// The modal dialogs of the backends that reach an X server (x11, and
// wayland over XWayland), drawn with FLTK.
#pragma once

#include "platform/Win32.h"

namespace platform {

struct DialogModel;

// Shows the dialog as an FLTK window laid out from its template and keeps
// the widgets and the model in step until the model says the dialog ended;
// returns its result.
INT_PTR RunFltkDialog(DialogModel& dialog);

}  // namespace platform
