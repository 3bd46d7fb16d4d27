// The two transfers between the screen and the saver's in-memory picture.
// The picture is a 24-bit bottom-up device-independent bitmap: three bytes
// per pixel (blue, green, red), rows padded to a multiple of 4 bytes, the
// bottom row of the screen first.
#pragma once

namespace platform {

// Bytes per row of a 24-bit picture `width` pixels wide.
constexpr int DibStride(int width) { return ((3 * width + 3) / 4) * 4; }

// Copies the screen's top-left `width` x `height` pixels into `bits`
// (DibStride(width) * height bytes). Parts beyond the screen are left as they are.
void CaptureScreen(unsigned char* bits, int width, int height);

// Draws the `width` x `height` picture in `bits` onto the screen at (0, 0),
// over every window. Parts beyond the screen are dropped.
void PresentScreen(const unsigned char* bits, int width, int height);

}  // namespace platform
