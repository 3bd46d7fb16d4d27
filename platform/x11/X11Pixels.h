// Conversion between pixels in an X server's own format and the saver's
// 24-bit bottom-up picture (platform/ScreenTransfer.h). Free of Xlib, so
// that every layout can be tested without a server.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform::x11 {

// Rows of pixels as an X image holds them: top row first.
struct PixelRows {
  unsigned char* data = nullptr;
  int bytesPerLine = 0;
  int bitsPerPixel = 32;              // 8, 16, 24 or 32
  bool mostSignificantFirst = false;  // the image's byte order
};

// A TrueColor pixel format, taken from a visual's masks: any channel width
// up to 16 bits (wider ones by their top 16) at any position.
class PixelFormat {
 public:
  PixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int depth);

  // Whether rows of this many bits per pixel can be converted.
  static bool Supports(int bitsPerPixel);

  // Copies the top-left columns x rows pixels of `image` into the picture
  // `bits` (width x height pixels; rows bottom-up).
  void ImageToPicture(const PixelRows& image, int columns, int rows, unsigned char* bits, int width,
                      int height) const;
  // Copies the top-left columns x rows pixels of the picture into `image`;
  // bits within the depth that no channel uses (alpha) are set.
  void PictureToImage(const unsigned char* bits, int width, int height, int columns, int rows,
                      const PixelRows& image) const;

  // Whether each pixel of `image`, read as a native 32-bit word, holds blue
  // in bits 0-7, green in 8-15 and red in 16-23: the picture's colours then
  // go into it without any conversion.
  bool IsNativeBgrWord(const PixelRows& image) const;
  // The bits within the depth that no channel uses (alpha).
  uint32_t Fill() const { return fill_; }

 private:
  struct Channel {
    uint32_t mask = 0;
    int shift = 0;  // pixel >> shift & lookupMask indexes toByte
    uint32_t lookupMask = 0;
    std::vector<uint8_t> toByte;           // channel value -> 0 ... 255
    std::array<uint32_t, 256> fromByte{};  // 0 ... 255 -> the channel's bits in place
  };
  static Channel MakeChannel(uint32_t mask);
  // The common layout: 32 bits per pixel, blue, green, red, pad in memory.
  bool IsPaddedBgr(const PixelRows& image) const;
  template <int kBytes, bool kMostSignificantFirst>
  void ReadRows(const PixelRows& image, int columns, int rows, unsigned char* bits, int width,
                int height) const;
  template <int kBytes, bool kMostSignificantFirst>
  void WriteRows(const unsigned char* bits, int width, int height, int columns, int rows,
                 const PixelRows& image) const;

  Channel red_;
  Channel green_;
  Channel blue_;
  uint32_t fill_ = 0;
};

}  // namespace platform::x11
