// The seam between the Win32 subset (platform/linux/*.cpp) and the systems
// that provide a screen: one Backend per system, chosen once at start-up.
// Backends live in platform/<name>/ and are the only files that include
// system headers; the table that chooses one (platform/backends/) is the
// one file that knows them all.
#pragma once

#include <memory>

#include "platform/ScreenTransfer.h"
#include "platform/Win32.h"

namespace platform {

struct WindowRecord;
struct DialogModel;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;

  // ---- Screen ------------------------------------------------------------
  // The whole screen in pixels (all monitors together).
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // Copies the screen's top-left width x height pixels into a 24-bit
  // bottom-up picture (see platform/ScreenTransfer.h); the part of the
  // picture beyond the screen is left untouched.
  virtual void CaptureScreen(unsigned char* bits, int width, int height) = 0;
  // Draws the picture onto the screen at (0, 0), over every window; the
  // part beyond the screen is dropped.
  virtual void PresentScreen(const unsigned char* bits, int width, int height) = 0;
  // A surface in the screen's format that the backend presents from without
  // converting (see platform/ScreenTransfer.h). Backends without one keep
  // these defaults, and every transfer converts the picture.
  virtual bool OpenPresentSurface(int /*index*/, const unsigned char* /*bits*/, int /*width*/,
                                  int /*height*/, PresentSurface* /*surface*/) {
    return false;
  }
  virtual bool CaptureToPresentSurface(int /*index*/, int /*width*/, int /*height*/,
                                       PresentSurface* /*surface*/) {
    return false;
  }
  virtual bool PresentFromSurface(int /*index*/, int /*width*/, int /*height*/) { return false; }
  virtual void WaitForPresent() {}
  // Backends whose presents never overlap wait for all of them.
  virtual void WaitForSurface(int /*index*/) { WaitForPresent(); }
  virtual void ClosePresentSurface(int /*index*/) {}

  // ---- Windows -------------------------------------------------------------
  // Gives a new window its native counterpart and stores its id in
  // window.native: a popup covering window.rect (WS_POPUP), or a child of the
  // foreign window window.parentNative (WS_CHILD). False when that cannot be
  // done; the window is then not created.
  virtual bool CreateNativeWindow(WindowRecord& window) = 0;
  virtual void ShowNativeWindow(WindowRecord& window, bool show) = 0;
  // The rectangle, in screen coordinates, of a window that is not one of
  // ours, named by its native id. False when no such window is viewable.
  virtual bool ForeignWindowRect(uintptr_t nativeId, RECT* rect) = 0;

  // ---- Input -----------------------------------------------------------------
  // Turns pending native events into posted messages (PostMessageA) for our
  // windows; never waits.
  virtual void PumpEvents() = 0;
  // Waits until native events may have come, for a loop with nothing else
  // to do (WaitMessage); backends that cannot wait return at once.
  virtual void WaitForEvents() {}
  // The pointer in screen coordinates.
  virtual POINT CursorPos() = 0;
  // Blank cursor over our windows while hidden.
  virtual void SetCursorHidden(bool hidden) = 0;
  // Keeps the system's own screen saver from starting while the saver runs.
  virtual void SetScreenSaverRunning(bool running) = 0;

  // ---- Boxes and dialogs -------------------------------------------------------
  // A modal box with the caption, the text and one OK button.
  virtual void ShowMessageBox(const char* text, const char* caption) = 0;
  // Runs a modal dialog until EndDialog is called; returns its result.
  virtual INT_PTR RunDialog(DialogModel& dialog) = 0;
};

// One row of the backend table: create() returns null when the backend
// cannot run here (no display, say), and the next row is tried. A backend
// that is not auto-selected is only used when VITRASCOPE_BACKEND names it.
struct BackendEntry {
  const char* name;
  const char* description;
  // The environment variable that names its server; null for none.
  const char* variable;
  bool autoSelect;
  std::unique_ptr<Backend> (*create)();
};

// The backend in use, chosen on first call: VITRASCOPE_BACKEND if set, else
// the first auto-selected row that can run. Null when none can.
Backend* CurrentBackend();

// The same, but ends the process with a clear message on stderr and exit
// code 1 when no backend can run: for calls that cannot do without a screen.
Backend& RequireBackend();

// Drops the current backend (its windows and connection go with it); the
// next call chooses again. Tests use it to start afresh.
void ResetBackend();

// Makes `backend` the current one, dropping the old one and its windows.
void InstallBackend(std::unique_ptr<Backend> backend);

}  // namespace platform
