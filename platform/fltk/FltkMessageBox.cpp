// BACKEND      x11, wayland: message boxes.
// SUPPORTS     a modal box with a caption, the text and one OK button, before
//              any window of ours exists; it takes the keyboard focus, so
//              Return answers it even without a window manager.
// LIMITATIONS  no icon; the box is centred on the whole X screen, not on a
//              monitor. Without a display the text goes to stderr.
// DEPENDS      FLTK 1.3, Xlib.
#include "platform/fltk/FltkMessageBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdio>

#include "platform/fltk/FltkDisplay.h"
#include "platform/xlib/X11ErrorHandling.h"

namespace platform::x11 {
namespace {

constexpr int kMargin = 20;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kMinimumWidth = 220;

void TakeKeyboardFocus(Fl_Window& window) {
  window.wait_for_expose();
  ErrorTrap trap(fl_display);
  XSetInputFocus(fl_display, fl_xid(&window), RevertToParent, CurrentTime);
}

}  // namespace

void ShowFltkMessageBox(const char* text, const char* caption) {
  if (!OpenFltkDisplay()) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return;
  }
  fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
  int textWidth = 0;
  int textHeight = 0;
  fl_measure(text, textWidth, textHeight, 0);
  const int width = std::max(kMinimumWidth, textWidth + 2 * kMargin);
  const int height = textHeight + 3 * kMargin + kButtonHeight;

  Fl_Window window(width, height);
  window.copy_label(caption);
  Fl_Box message(kMargin, kMargin, width - 2 * kMargin, textHeight);
  message.copy_label(text);
  message.align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_WRAP);
  Fl_Return_Button ok((width - kButtonWidth) / 2, height - kMargin - kButtonHeight, kButtonWidth,
                      kButtonHeight, "OK");
  ok.callback([](Fl_Widget* button, void*) { button->window()->hide(); });
  window.end();
  window.set_modal();
  window.position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
  window.show();
  TakeKeyboardFocus(window);
  while (window.shown()) Fl::wait();
}

}  // namespace platform::x11
