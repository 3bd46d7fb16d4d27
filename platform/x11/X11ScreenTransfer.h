// The two screen transfers on X: the root window's picture into the saver's
// picture, and the picture back onto the screen.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

#include "platform/x11/X11PixelConversion.h"

namespace platform::x11 {

class ScreenTransfer {
 public:
  // With `sharedMemory`, MIT-SHM is tried first; when the server lacks it or
  // refuses our segment (a remote display), plain requests are used.
  ScreenTransfer(Display* display, int screen, bool sharedMemory);
  ~ScreenTransfer();
  ScreenTransfer(const ScreenTransfer&) = delete;
  ScreenTransfer& operator=(const ScreenTransfer&) = delete;

  // Copies the top-left pixels of the screen (screenWidth x screenHeight)
  // into the width x height picture; what lies beyond the screen stays.
  void Capture(int screenWidth, int screenHeight, unsigned char* bits, int width, int height);
  // Draws the picture onto `target`, its top-left pixel at (x, y) in the
  // target's coordinates, clipped to the screen; waits until the server is done.
  void Present(Drawable target, int x, int y, int screenWidth, int screenHeight,
               const unsigned char* bits, int width, int height);

  bool UsesSharedMemory() const { return sharedMemory_; }

 private:
  struct SharedImage;
  struct ImageDeleter {
    void operator()(XImage* image) const;
  };

  // A screen-sized image in shared memory, made again when the screen's size
  // changed; null (and shared memory given up) when it cannot be made.
  SharedImage* SharedImageFor(int screenWidth, int screenHeight);
  // A screen-sized image in our own memory, for plain PutImage.
  XImage* ClientImageFor(int screenWidth, int screenHeight);

  bool CaptureShared(int screenWidth, int screenHeight, unsigned char* bits, int width, int height);
  void CapturePlain(int columns, int rows, unsigned char* bits, int width, int height);

  Display* display_;
  Window root_;
  Visual* visual_;
  int depth_;
  PixelFormat format_;
  GC gc_;
  bool sharedMemory_;
  std::unique_ptr<SharedImage> shared_;
  std::unique_ptr<XImage, ImageDeleter> client_;
};

}  // namespace platform::x11
