// BACKEND      x11: the X server named by DISPLAY.
// SUPPORTS     the screen's size (all monitors of the X screen), capture of
//              the root and present into the shown full-screen window, a
//              preview's host (with its children; what covers the host
//              stays untouched), else the root with its children, MIT-SHM
//              or plain,
//              converted or from a lent surface (X11ScreenTransfer.cpp);
//              a full-screen override-redirect window that holds the
//              keyboard and the pointer, children of foreign windows,
//              mouse moves, keys and clicks as messages, a blank cursor
//              (XFixes, or an empty cursor on our windows), suspending the
//              X screen saver (XScreenSaverSuspend), FLTK message boxes and
//              the FLTK configuration dialog, clear reports on X errors.
// LIMITATIONS  TrueColor and DirectColor screens of 8, 16, 24 or 32 bits per
//              pixel only (others are refused at start); the default screen of
//              the display only. A lost connection ends the process (exit
//              code 1); the server then removes our windows, so the screen
//              stays usable.
// CONFIGURE    DISPLAY; VITRASCOPE_X11_NO_SHM=1 forces plain transfers;
//              VITRASCOPE_X11_STATS=1 prints frame timings on exit.
// DEPENDS      Xlib, libXext (MIT-SHM), libXfixes, libXss, FLTK 1.3.
#include "platform/x11/X11Backend.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>
#include <cstring>

#include "platform/fltk/FltkDialog.h"
#include "platform/fltk/FltkDisplay.h"
#include "platform/fltk/FltkMessageBox.h"
#include "platform/x11/X11BackendImpl.h"
#include "platform/x11/X11Pixels.h"
#include "platform/x11/X11SharedRequests.h"
#include "platform/xlib/X11ErrorHandling.h"

namespace platform {
namespace x11 {
namespace {

bool SharedMemoryWanted() {
  const char* off = std::getenv("VITRASCOPE_X11_NO_SHM");
  return off == nullptr || std::strcmp(off, "1") != 0;
}

}  // namespace

X11Backend::X11Backend(Display* display)
    : display_(display),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)),
      screenWidth_(DisplayWidth(display, screen_)),
      screenHeight_(DisplayHeight(display, screen_)),
      transfer_(std::make_unique<ScreenTransfer>(display, screen_, SharedMemoryWanted())) {
  // The root's ConfigureNotify tells us when the screen changes size.
  XSelectInput(display_, root_, StructureNotifyMask);
  QueryExtensions();
  blankCursor_ = MakeBlankCursor();
}

X11Backend::~X11Backend() {
  // The user sees the saver end when the full-screen window leaves the
  // screen: that goes to the server first, ahead of everything that only
  // tidies up (the wait for the last present, the shared memory).
  if (popup_ != 0) XUnmapWindow(display_, popup_);
  ReleaseInput();
  if (rootCursorHidden_) XFixesShowCursor(display_, root_);
  if (screenSaverSuspended_) XScreenSaverSuspend(display_, False);
  XFlush(display_);
  // Our windows themselves go with the connection: destroying them here
  // would only add requests to wait for.
  transfer_.reset();
  if (blankCursor_ != 0) XFreeCursor(display_, blankCursor_);
  XCloseDisplay(display_);
}

void X11Backend::QueryExtensions() {
  int event = 0;
  int error = 0;
  int major = 0;
  int minor = 0;
  if (XFixesQueryExtension(display_, &event, &error) &&
      XFixesQueryVersion(display_, &major, &minor)) {
    hasHideCursor_ = major >= 4;
  }
  if (XScreenSaverQueryExtension(display_, &event, &error) &&
      XScreenSaverQueryVersion(display_, &major, &minor)) {
    hasScreenSaverSuspend_ = major > 1 || (major == 1 && minor >= 1);
  }
}

Cursor X11Backend::MakeBlankCursor() {
  static const char kNoBits[1] = {0};
  Pixmap empty = XCreateBitmapFromData(display_, root_, kNoBits, 1, 1);
  XColor black{};
  Cursor cursor = XCreatePixmapCursor(display_, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display_, empty);
  return cursor;
}

void X11Backend::CaptureScreen(unsigned char* bits, int width, int height) {
  transfer_->Capture(screenWidth_, screenHeight_, bits, width, height);
}

void X11Backend::PresentScreen(const unsigned char* bits, int width, int height) {
  int x = 0;
  int y = 0;
  const Window target = PresentTarget(&x, &y);
  if (target == 0) return;
  transfer_->Present(target, x, y, screenWidth_, screenHeight_, bits, width, height);
  stats_.CountFrame(transfer_->UsesSharedMemory());
}

bool X11Backend::OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                                    PresentSurface* surface) {
  return transfer_->LendSurface(index, screenWidth_, screenHeight_, bits, width, height, surface);
}

bool X11Backend::CaptureToPresentSurface(int index, int width, int height,
                                         PresentSurface* surface) {
  return transfer_->CaptureSurface(index, screenWidth_, screenHeight_, width, height, surface);
}

bool X11Backend::PresentFromSurface(int index, int width, int height) {
  int x = 0;
  int y = 0;
  const Window target = PresentTarget(&x, &y);
  if (target == 0) return true;  // nowhere to draw: the frame is done all the same
  if (!transfer_->PresentSurface(index, target, x, y, screenWidth_, screenHeight_, width, height)) {
    return false;
  }
  stats_.CountFrame(transfer_->UsesSharedMemory());
  return true;
}

void X11Backend::WaitForPresent() { transfer_->WaitForPresent(); }

void X11Backend::WaitForSurface(int index) { transfer_->WaitForSurface(index); }

void X11Backend::ClosePresentSurface(int index) { transfer_->ReturnSurface(index); }

void X11Backend::SetCursorHidden(bool hidden) {
  if (hidden == cursorHidden_) return;
  cursorHidden_ = hidden;
  if (hasHideCursor_ && hidden != rootCursorHidden_) {
    if (hidden) {
      XFixesHideCursor(display_, root_);
    } else {
      XFixesShowCursor(display_, root_);
    }
    rootCursorHidden_ = hidden;
  }
  for (Window window : windows_) ApplyCursor(window);
  XFlush(display_);
}

void X11Backend::ApplyCursor(Window window) {
  if (cursorHidden_ && blankCursor_ != 0) {
    XDefineCursor(display_, window, blankCursor_);
  } else {
    XUndefineCursor(display_, window);
  }
}

void X11Backend::SetScreenSaverRunning(bool running) {
  if (!hasScreenSaverSuspend_ || running == screenSaverSuspended_) return;
  XScreenSaverSuspend(display_, running ? True : False);
  screenSaverSuspended_ = running;
  XFlush(display_);
}

void X11Backend::ShowMessageBox(const char* text, const char* caption) {
  ShowFltkMessageBox(text, caption);
}

INT_PTR X11Backend::RunDialog(DialogModel& dialog) {
  // Opened by us first, FLTK's display leaves our error handlers in place.
  if (!OpenFltkDisplay()) return IDCANCEL;
  return RunFltkDialog(dialog);
}

}  // namespace x11

std::unique_ptr<Backend> CreateX11Backend() {
  x11::InstallErrorHandlers();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  if (!x11::IsSupportedScreen(display)) {
    XCloseDisplay(display);
    return nullptr;
  }
  return std::make_unique<x11::X11Backend>(display);
}

}  // namespace platform
