// The two screen transfers on X: the root window's picture into the saver's
// picture, and the picture back onto the screen, either converted at every
// present or from a surface in the screen's own format that the picture's
// owner keeps in step (platform/ScreenTransfer.h).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <chrono>
#include <memory>

#include "platform/ScreenTransfer.h"
#include "platform/x11/X11Pixels.h"

namespace platform::x11 {

class ScreenTransfer {
 public:
  // With `sharedMemory`, MIT-SHM is tried first; when the server lacks it or
  // refuses our segment (a remote display), plain requests are used.
  ScreenTransfer(Display* display, int screen, bool sharedMemory);
  // Only just before the connection closes (it releases the segments).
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

  // Lends screen-sized image `index` (see platform/ScreenTransfer.h) as a
  // surface whose 32-bit pixels are the picture's colours as they are,
  // filled from the picture unless `bits` is null. False when the screen's
  // format is another, the picture is larger than the screen, or the image
  // is lent already.
  bool LendSurface(int index, int screenWidth, int screenHeight, const unsigned char* bits,
                   int width, int height, PresentSurface* surface);
  // The same, filled by capturing the screen into it: no conversion at all.
  // False also when the capture cannot go through shared memory.
  bool CaptureSurface(int index, int screenWidth, int screenHeight, int width, int height,
                      PresentSurface* surface);
  // Starts drawing lent image `index`'s top-left width x height pixels as
  // Present would, without waiting for the server, behind the other image's
  // present if that is still under way. False, with nothing drawn, when the
  // screen's size changed since; the image stays as it is until it is
  // returned.
  bool PresentSurface(int index, Drawable target, int x, int y, int screenWidth, int screenHeight,
                      int width, int height);
  // The same for the parts of the image only (`count` rectangles in the
  // target's coordinates, YXBanded), sent as the clip of one put and queued
  // as PresentSurface's; none sends nothing.
  bool PresentSurfaceParts(int index, Drawable target, int screenWidth, int screenHeight,
                           const XRectangle* parts, int count);
  // Returns once the server has read what was sent to it.
  void WaitForPresent();
  // Returns once the server has read lent image `index`, whatever comes
  // after it.
  void WaitForSurface(int index);
  void ReturnSurface(int index);

  bool UsesSharedMemory() const { return sharedMemory_; }

 private:
  struct SharedImage;
  struct ImageDeleter {
    void operator()(XImage* image) const;
  };
  using ClientImage = std::unique_ptr<XImage, ImageDeleter>;

  // A screen-sized image: in shared memory while that works (shared memory
  // is given up at the first failure), else in our own memory; made again
  // when the screen's size changed.
  struct Slot {
    std::unique_ptr<SharedImage> shared;
    ClientImage client;
    bool lent = false;
    XImage* lentImage = nullptr;  // as lent, kept until it comes back
    bool presenting = false;      // its put sent, not yet known to be read
    unsigned long putRequest = 0;
  };
  // The slot's image; null when it cannot be made (the second slot's also
  // without shared memory), and while it is lent.
  XImage* Image(Slot& slot, int screenWidth, int screenHeight);
  std::unique_ptr<SharedImage> MakeSharedImage(int width, int height);
  ClientImage MakeClientImage(int width, int height);
  bool IsShared(const XImage* image) const;
  bool Lend(int index, XImage* image, platform::PresentSurface* surface);
  // Sends the top-left columns x rows of `image` to `target`; a shared
  // image's put with a completion event when `notify` is set.
  void PutImage(XImage* image, Drawable target, int x, int y, int columns, int rows,
                bool notify = false);
  // Waits, before a put of lent image `index`, for what must be read first.
  void QueueBehindOtherPut(int index);
  // Sends the slot's lent image as PutImage does, with its completion awaited
  // by WaitForSurface.
  void StartPut(Slot& slot, Drawable target, int x, int y, int columns, int rows);
  // Returns once the server has handled request `serial`: its reply, event
  // or error (a shared put's completion, here) has come back.
  void AwaitRequest(unsigned long serial);
  void DropCompletions();
  // Bits outside the channels set to the fill, where the depth has such bits.
  void NormaliseFill(XImage& image, int columns, int rows) const;

  bool CaptureShared(int screenWidth, int screenHeight, unsigned char* bits, int width, int height);
  void CapturePlain(int columns, int rows, unsigned char* bits, int width, int height);

  Display* display_;
  Window root_;
  Visual* visual_;
  int depth_;
  PixelFormat format_;
  GC gc_;
  bool sharedMemory_;
  bool fdSegments_;  // segments as memfds, never System V ones
  // Slot 0's image also serves captures and converted presents, so that
  // without a second surface the saver holds a single copy of the screen
  // beside its picture. While it is lent, other transfers (another
  // picture's) go through images of their own.
  Slot slots_[kPresentSurfaces];
  bool presenting_ = false;  // sent, not yet known to be read
  int completionEvent_ = 0;  // the event type of a shared put's completion
  // When the server last had nothing of ours left to do.
  std::chrono::steady_clock::time_point drained_;
};

}  // namespace platform::x11
