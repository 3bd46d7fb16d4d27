// Where a picture's transfers go. The saver's picture goes to the screen,
// through the functions of platform/ScreenTransfer.h, which is what this
// class does as it is; a program that draws into a window of its own
// choosing (the XScreenSaver hack) hands its picture a link of its own
// that keeps the same promises for that window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ScreenTransfer.h"
#include "platform/VirtualScreen.h"

namespace platform {

// Where a surface's borrower marks what it changes, for a link that then
// presents only those parts: the tile holding pixel (x, y) (x, y >= -1,
// at most one pixel beyond the picture) is byte
// marks[((y >> shift) + 1) * pitch + (x >> shift) + 1], set to nonzero.
// While *live is false the link presents whole pictures for a while (the
// changes were too many to pay) and nothing need be marked.
struct TileMarks {
  uint8_t* marks = nullptr;  // null: the link presents whole pictures
  int shift = 0;             // 1 or more
  ptrdiff_t pitch = 0;
  const bool* live = nullptr;
};

class ScreenLink {
 public:
  virtual ~ScreenLink() = default;

  // The screen's place and size (the virtual screen); the picture's pixel
  // (0, 0) stands at its origin.
  virtual ScreenArea MeasureScreen() { return MeasureVirtualScreen(); }
  virtual void CaptureScreen(unsigned char* bits, int width, int height) {
    platform::CaptureScreen(bits, width, height);
  }
  virtual void PresentScreen(const unsigned char* bits, int width, int height) {
    platform::PresentScreen(bits, width, height);
  }
  virtual void PresentScreenPart(const unsigned char* bits, int width, int height,
                                 const PicturePart& part) {
    platform::PresentScreenPart(bits, width, height, part);
  }
  virtual bool OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                                  PresentSurface* surface) {
    return platform::OpenPresentSurface(index, bits, width, height, surface);
  }
  virtual bool CaptureToPresentSurface(int index, int width, int height, PresentSurface* surface) {
    return platform::CaptureToPresentSurface(index, width, height, surface);
  }
  virtual bool PresentFromSurface(int index, int width, int height) {
    return platform::PresentFromSurface(index, width, height);
  }
  virtual void WaitForPresent() { platform::WaitForPresent(); }
  virtual void WaitForSurface(int index) { platform::WaitForSurface(index); }
  virtual void ClosePresentSurface(int index) { platform::ClosePresentSurface(index); }
  // Valid while the surfaces lent since the last call stay lent.
  virtual TileMarks ChangedTiles() { return TileMarks{}; }
};

// The screen itself.
inline ScreenLink& TheScreen() {
  static ScreenLink screen;
  return screen;
}

}  // namespace platform
