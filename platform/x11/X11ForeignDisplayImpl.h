// The x11 classes behind platform/x11/ForeignDisplay.h, shared by the files
// that implement them: X11ForeignDisplay.cpp (the connection, finding and
// describing windows, our own window), X11Screenshot.cpp (the daemon's
// screenshot), X11ForeignTarget.cpp (a window as a picture's screen),
// X11RefreshRate.cpp (the refresh rate under it).
#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <vector>

#include "platform/x11/ChangedTiles.h"
#include "platform/x11/ForeignDisplay.h"
#include "platform/x11/X11ScreenTransfer.h"

namespace platform::x11 {

class X11ForeignDisplay final : public ForeignDisplay {
 public:
  // Takes over an open connection.
  explicit X11ForeignDisplay(Display* display);
  ~X11ForeignDisplay() override;

  int ScreenWidth() override { return DisplayWidth(display_, screen_); }
  int ScreenHeight() override { return DisplayHeight(display_, screen_); }
  void CaptureScreen(unsigned char* bits, int width, int height) override;
  bool DescribeWindow(uintptr_t nativeId, ForeignWindow* window) override;
  uintptr_t VirtualRootWindow() override;
  uintptr_t CreatePlainWindow(int width, int height, const char* title) override;
  bool FindScreenshot(uintptr_t nativeId, uintptr_t* pixmap, int* width, int* height) override;
  bool ReadPixmap(uintptr_t pixmap, const RECT& part, ScreenPicture* picture) override;
  std::unique_ptr<ForeignTarget> MakeTarget(uintptr_t nativeId,
                                            const ScreenPicture& picture) override;

  Display* XDisplay() const { return display_; }
  int Screen() const { return screen_; }
  Window Root() const { return root_; }
  ScreenTransfer& Transfer() { return *transfer_; }

 private:
  // The one 32-bit item of type `type` in the window's `property`; false
  // when there is none (or no such window).
  bool ReadIdProperty(Window window, Atom property, Atom type, unsigned long* value);
  // The same without a trap of its own: one request, for callers that
  // hold a trap over many.
  bool QueryIdProperty(Window window, Atom property, Atom type, unsigned long* value);

  Display* display_;
  int screen_;
  Window root_;
  std::unique_ptr<ScreenTransfer> transfer_;
};

class X11ForeignTarget final : public ForeignTarget {
 public:
  // `window` has been asked for its structure events and exposures.
  X11ForeignTarget(X11ForeignDisplay& display, Window window, int width, int height,
                   const ScreenPicture& picture);
  ~X11ForeignTarget() override;
  X11ForeignTarget(const X11ForeignTarget&) = delete;
  X11ForeignTarget& operator=(const X11ForeignTarget&) = delete;

  ScreenArea MeasureScreen() override;
  void CaptureScreen(unsigned char* bits, int width, int height) override;
  void PresentScreen(const unsigned char* bits, int width, int height) override;
  // The window is drawn whole: a part alone would leave the rest unknown.
  void PresentScreenPart(const unsigned char* bits, int width, int height,
                         const PicturePart& /*part*/) override {
    PresentScreen(bits, width, height);
  }
  bool OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                          PresentSurface* surface) override;
  bool CaptureToPresentSurface(int index, int width, int height, PresentSurface* surface) override;
  bool PresentFromSurface(int index, int width, int height) override;
  void WaitForPresent() override;
  void WaitForSurface(int index) override;
  void ClosePresentSurface(int index) override;
  TileMarks ChangedTiles() override { return tiles_.Marks(&marking_); }

  void PumpEvents() override;
  bool Gone() override { return gone_; }
  bool SizeChanged(int* width, int* height) override;
  double RefreshRate() override;
  void DrawText(const char* text) override;

 private:
  void HandleEvent(const XEvent& event);

  X11ForeignDisplay& display_;
  Display* x_;
  Window window_;
  int width_;  // the window's own size
  int height_;
  int newWidth_;  // as its latest ConfigureNotify says
  int newHeight_;
  bool gone_ = false;
  const ScreenPicture& picture_;
  platform::x11::ChangedTiles tiles_;
  // False for a while once the changes were too many: every present then
  // sends the whole picture, and the steps mark nothing.
  bool marking_ = true;
  int wholePresentsLeft_ = 0;
  std::vector<TileRun> runs_;
  std::vector<XRectangle> parts_;
  GC textGc_ = nullptr;
  XFontStruct* font_ = nullptr;
};

}  // namespace platform::x11
