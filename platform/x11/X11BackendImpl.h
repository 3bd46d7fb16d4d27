// The x11 backend's class, shared by the files that implement it:
// X11Backend.cpp (connection, screen, cursor, the X screen saver, boxes),
// X11Windows.cpp (our windows, grabs, foreign windows), X11Events.cpp
// (events into messages, the pointer).
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/x11/X11FrameStats.h"
#include "platform/x11/X11ScreenTransfer.h"

namespace platform::x11 {

class X11Backend final : public Backend {
 public:
  // Takes over an open connection.
  explicit X11Backend(Display* display);
  ~X11Backend() override;

  const char* Name() const override { return "x11"; }

  int ScreenWidth() override { return screenWidth_; }
  int ScreenHeight() override { return screenHeight_; }
  void CaptureScreen(unsigned char* bits, int width, int height) override;
  void PresentScreen(const unsigned char* bits, int width, int height) override;
  bool OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                          PresentSurface* surface) override;
  bool CaptureToPresentSurface(int index, int width, int height, PresentSurface* surface) override;
  bool PresentFromSurface(int index, int width, int height) override;
  void WaitForPresent() override;
  void WaitForSurface(int index) override;
  void ClosePresentSurface(int index) override;

  bool CreateNativeWindow(WindowRecord& window) override;
  void ShowNativeWindow(WindowRecord& window, bool show) override;
  bool ForeignWindowRect(uintptr_t nativeId, RECT* rect) override;

  void PumpEvents() override;
  void WaitForEvents() override;
  POINT CursorPos() override;
  void SetCursorHidden(bool hidden) override;
  void SetScreenSaverRunning(bool running) override;

  void ShowMessageBox(const char* text, const char* caption) override;
  INT_PTR RunDialog(DialogModel& dialog) override;

 private:
  using Clock = std::chrono::steady_clock;

  void QueryExtensions();
  Cursor MakeBlankCursor();

  Window CreatePopup(const WindowRecord& window);
  Window CreateChild(const WindowRecord& window);
  Window CreateTopLevel(const WindowRecord& window);
  // A top-level window at `rect` with no background, placed and sized as
  // asked, that its window manager asks to close; not yet named or mapped.
  Window MakeTopLevel(const RECT& rect, long eventMask);
  // The server destroyed one of our windows (with its foreign parent).
  void ForgetDestroyedWindow(WindowRecord& window);
  void ApplyCursor(Window window);
  // Keys and the pointer go to the full-screen window while it shows.
  void GrabInput(Window window);
  void ReleaseInput();
  // What presents draw into, the picture's top-left pixel at (x, y) there:
  // the foreign window that is the screen, the shown full-screen window, a
  // preview's host, else the root. 0 when nothing may be drawn (the host
  // has gone).
  Window PresentTarget(int* x, int* y) const;
  // A foreign window whose place was read: the host a preview draws into.
  void TakeHost(Window window, const XWindowAttributes& attributes, const RECT& place);

  void HandleEvent(const XEvent& event);
  void RaiseObscuredPopup(Window window);

  Display* display_;
  int screen_;
  Window root_;
  int screenWidth_;
  int screenHeight_;
  std::unique_ptr<ScreenTransfer> transfer_;

  bool hasHideCursor_ = false;
  bool hasScreenSaverSuspend_ = false;
  bool cursorHidden_ = false;
  bool rootCursorHidden_ = false;
  bool screenSaverSuspended_ = false;
  Cursor blankCursor_ = 0;

  std::vector<Window> windows_;  // every native window we made
  Window popup_ = 0;             // the shown full-screen window, if any
  RECT popupRect_{};
  Window grabWindow_ = 0;  // waiting for or holding the grabs
  bool keyboardGrabbed_ = false;
  bool pointerGrabbed_ = false;
  Clock::time_point nextGrabTry_{};
  Clock::time_point nextRaise_{};
  POINT lastPointer_{};

  FrameStats stats_;

  // A preview's host: presents draw into it, never through the root, so
  // that the server keeps them off whatever lies over it.
  struct Host {
    Window window = 0;
    RECT rect{};  // in screen coordinates, as read
    bool gone = false;
  };
  Host host_;
  // A foreign window's attributes and its rectangle in screen coordinates,
  // under a trap; false when there is no such window.
  bool ReadForeignWindow(Window window, XWindowAttributes* attributes, RECT* rect);
};

}  // namespace platform::x11
