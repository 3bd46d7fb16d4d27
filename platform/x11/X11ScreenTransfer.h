// The two screen transfers on X: the root window's picture into the saver's
// picture, and the picture back onto the screen, either converted at every
// present or from a surface in the screen's own format that the picture's
// owner keeps in step (platform/ScreenTransfer.h).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <memory>

#include "platform/ScreenTransfer.h"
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

  // Lends a screen-sized image whose 32-bit pixels are the picture's colours
  // as they are, filled from the picture. False when the screen's format is
  // another, the picture is larger than the screen, or it is lent already.
  bool LendSurface(int screenWidth, int screenHeight, const unsigned char* bits, int width,
                   int height, PresentSurface* surface);
  // Draws the lent image's top-left width x height pixels as Present would.
  // False, with nothing drawn, when the screen's size changed since.
  bool PresentSurface(Drawable target, int x, int y, int screenWidth, int screenHeight, int width,
                      int height);
  void ReturnSurface() { lent_ = false; }

  bool UsesSharedMemory() const { return sharedMemory_; }

 private:
  struct SharedImage;
  struct ImageDeleter {
    void operator()(XImage* image) const;
  };
  using ClientImage = std::unique_ptr<XImage, ImageDeleter>;

  // A screen-sized image: in shared memory while that works (shared memory
  // is given up at the first failure), else in our own memory. `shared` and
  // `client` hold it, made again when the screen's size changed.
  XImage* ImageFor(std::unique_ptr<SharedImage>& shared, ClientImage& client, int screenWidth,
                   int screenHeight);
  std::unique_ptr<SharedImage> MakeSharedImage(int width, int height);
  ClientImage MakeClientImage(int width, int height);
  // Sends the top-left columns x rows of `image` (one of ours) to `target`.
  void PutImage(XImage* image, Drawable target, int x, int y, int columns, int rows);

  bool CaptureShared(int screenWidth, int screenHeight, unsigned char* bits, int width, int height);
  void CapturePlain(int columns, int rows, unsigned char* bits, int width, int height);

  Display* display_;
  Window root_;
  Visual* visual_;
  int depth_;
  PixelFormat format_;
  GC gc_;
  bool sharedMemory_;
  // Captures and converted presents go through one image, the lent surface
  // is another: a capture never overwrites what its borrower wrote.
  std::unique_ptr<SharedImage> shared_;
  ClientImage client_;
  std::unique_ptr<SharedImage> surfaceShared_;
  ClientImage surfaceClient_;
  XImage* surface_ = nullptr;
  bool lent_ = false;
};

}  // namespace platform::x11
