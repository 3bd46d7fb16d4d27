// FLTK's own connection to the X server, opened by us so that FLTK never
// ends the process when there is no display and never replaces our X
// error handlers.
#pragma once

namespace platform::x11 {

// Opens FLTK's display once; false when no X server can be reached.
bool OpenFltkDisplay();

}  // namespace platform::x11
