// Conversion between an X image in the screen's own pixel format and the
// saver's 24-bit bottom-up picture (platform/ScreenTransfer.h).
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <vector>

namespace platform::x11 {

// A TrueColor pixel format, taken from a visual's masks: any channel width
// and position, any bits per pixel, either byte order.
class PixelFormat {
 public:
  PixelFormat(const Visual& visual, int depth);

  // Copies the top-left columns x rows pixels of `image` into the picture
  // `bits` (width x height pixels; rows bottom-up).
  void ImageToPicture(const XImage& image, int columns, int rows, unsigned char* bits, int width,
                      int height) const;
  // Copies the top-left columns x rows pixels of the picture into `image`.
  void PictureToImage(const unsigned char* bits, int width, int height, int columns, int rows,
                      XImage& image) const;

 private:
  struct Channel {
    uint32_t mask = 0;
    int shift = 0;                         // pixel >> shift & lookupMask indexes toByte
    uint32_t lookupMask = 0;
    std::vector<uint8_t> toByte;           // channel value -> 0 ... 255
    std::array<uint32_t, 256> fromByte{};  // 0 ... 255 -> the channel's bits in place
  };
  static Channel MakeChannel(uint32_t mask);
  // The common layout: 32 bits per pixel, blue, green, red, pad in memory.
  bool IsPaddedBgr(const XImage& image) const;

  Channel red_;
  Channel green_;
  Channel blue_;
  uint32_t fill_ = 0;  // bits within the depth that no channel uses (alpha)
};

}  // namespace platform::x11
