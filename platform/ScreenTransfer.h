// The two transfers between the screen and the saver's in-memory picture.
// The picture is a 24-bit bottom-up device-independent bitmap: three bytes
// per pixel (blue, green, red), rows padded to a multiple of 4 bytes, the
// bottom row of the screen first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Bytes per row of a 24-bit picture `width` pixels wide.
constexpr int DibStride(int width) { return ((3 * width + 3) / 4) * 4; }

// Copies the screen's top-left `width` x `height` pixels into `bits`
// (DibStride(width) * height bytes). Parts beyond the screen are left as they are.
void CaptureScreen(unsigned char* bits, int width, int height);

// Draws the `width` x `height` picture in `bits` onto the screen at (0, 0),
// over every window. Parts beyond the screen are dropped.
void PresentScreen(const unsigned char* bits, int width, int height);

// A copy of the picture in the screen's own format, which the platform
// shows without converting anything: rows top-down, `pitch` pixels apart,
// each pixel 32 bits with blue in bits 0-7, green in 8-15, red in 16-23 and
// `fill` in the bits no channel uses. Whoever writes the picture writes
// this copy too, so that it always shows the same pixels.
struct PresentSurface {
  uint32_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  uint32_t fill = 0;
};

// Lends the platform's surface for the `width` x `height` picture in `bits`
// (at least that many pixels), filled from it. False, with `surface` left
// as it was, when there is none to lend: the platform has none, the
// screen's format or size does not allow one, or it is lent already. The
// picture is then presented with PresentScreen.
bool OpenPresentSurface(const unsigned char* bits, int width, int height, PresentSurface* surface);
// Shows the lent surface's top-left `width` x `height` pixels as
// PresentScreen would show the picture. False, with nothing drawn, when the
// surface no longer fits the screen (its size changed): the borrower then
// gives it back and presents the picture instead.
bool PresentFromSurface(int width, int height);
// Gives the surface back; its pixels are not to be written any more.
void ClosePresentSurface();

}  // namespace platform
