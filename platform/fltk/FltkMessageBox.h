// A modal message box drawn with FLTK.
#pragma once

namespace platform::x11 {

// Shows `text` under the title `caption` with one OK button and returns when
// it is answered (OK, Return, Escape or the window's close button). Without
// a display the message goes to stderr instead.
void ShowFltkMessageBox(const char* text, const char* caption);

}  // namespace platform::x11
