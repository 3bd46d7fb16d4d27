// The two transfers between the screen and the saver's in-memory picture.
// The picture is a 24-bit bottom-up device-independent bitmap: three bytes
// per pixel (blue, green, red), rows padded to a multiple of 4 bytes, the
// bottom row of the screen first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/PictureRows.h"

namespace platform {

// The picture's pixel (0, 0) is the virtual screen's top-left corner
// (platform/VirtualScreen.h): a picture of the virtual screen's size covers
// every monitor.

// Copies the screen's top-left `width` x `height` pixels into `bits`
// (DibStride(width) * height bytes). Parts beyond the screen are left as they are.
void CaptureScreen(unsigned char* bits, int width, int height);

// Draws the `width` x `height` picture in `bits` onto the screen from its
// top-left corner on, over every window. Parts beyond the screen are dropped.
void PresentScreen(const unsigned char* bits, int width, int height);

// A rectangle of the picture, in its own pixels (y from the top).
struct PicturePart {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
// As PresentScreen, but only `part` of the picture reaches the screen, at
// its place there; the rest of the screen stays as it is. A platform that
// cannot show a part alone shows the whole picture.
void PresentScreenPart(const unsigned char* bits, int width, int height, const PicturePart& part);

// A picture in the screen's own format, which the platform shows without
// converting anything: rows top-down, `pitch` pixels apart, each pixel 32
// bits with blue in bits 0-7, green in 8-15 and red in 16-23. Writers put
// `fill` in the other bits; readers take the channels only (a captured
// surface may hold anything there when `fill` is 0: such bits lie outside
// the screen's depth). While it is lent, its borrower may keep the picture
// there alone; its pixels stay readable and writable until it is given
// back, whatever the screen does meanwhile, except while it is being shown.
//
// There are two surfaces, 0 and 1, so that one can be written while the
// other is shown; a platform may lend only the first, or none.
struct PresentSurface {
  uint32_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  uint32_t fill = 0;
};
constexpr int kPresentSurfaces = 2;

// Lends surface `index` for a `width` x `height` picture, filled from the
// picture in `bits` (null: left as it is, for a borrower that fills it
// itself). False, with `surface` left as it was, when there is none to
// lend: the platform has none, the screen's format or size does not allow
// one (the picture must fit on the screen), or it is lent already. The
// picture is then presented with PresentScreen.
bool OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                        PresentSurface* surface);
// The same, but filled with the screen's top-left `width` x `height`
// pixels: the picture that CaptureScreen would give, without the
// conversion. False as above, with nothing captured.
bool CaptureToPresentSurface(int index, int width, int height, PresentSurface* surface);
// Starts showing surface `index`'s top-left `width` x `height` pixels as
// PresentScreen shows the picture, and may return before the screen has
// them: until WaitForPresent (or WaitForSurface(index)) returns, the surface
// is only to be read. A present of the other surface still under way goes
// first, this one queued behind it. False, with nothing started, when the
// surface no longer fits the screen (its size changed): the borrower then
// takes its picture back and presents it with PresentScreen. Every other
// transfer waits for the presents under way.
bool PresentFromSurface(int index, int width, int height);
// Returns once no present is under way.
void WaitForPresent();
// Returns once surface `index` is no longer being shown; a present of the
// other surface may still be under way.
void WaitForSurface(int index);
// Gives surface `index` back; its pixels are not to be touched any more.
void ClosePresentSurface(int index);

}  // namespace platform
