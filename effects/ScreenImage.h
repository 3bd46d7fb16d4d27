// The in-memory copy of the desktop that every effect works on: a 24-bit
// bottom-up device-independent bitmap, captured once and presented onto the
// whole screen after each frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effects/PackedColour.h"

class CMyScreenImage {
 public:
  CMyScreenImage();
  virtual ~CMyScreenImage();
  CMyScreenImage(const CMyScreenImage&) = delete;
  CMyScreenImage& operator=(const CMyScreenImage&) = delete;

  // Copies the desktop picture into the buffer, allocated on the first call
  // at the desktop's size then. Returns 1 (0 only when that buffer cannot be
  // allocated).
  int Capture();
  // Copies the buffer onto the screen at (0, 0). Returns 1.
  int Present();

  // Pixel (x, y), y counted from the top, of the picture held. No range
  // checks: callers keep within PictureWidth() x PictureHeight().
  PackedColour ReadPixel(int x, int y) const {
    const unsigned char* pixel = m_bits + PixelOffset(x, y);
    return static_cast<PackedColour>(pixel[2]) | (static_cast<PackedColour>(pixel[1]) << 8) |
           (static_cast<PackedColour>(pixel[0]) << 16);
  }
  void WritePixel(int x, int y, PackedColour colour) {
    unsigned char* pixel = m_bits + PixelOffset(x, y);
    pixel[0] = static_cast<unsigned char>(colour >> 16);
    pixel[1] = static_cast<unsigned char>(colour >> 8);
    pixel[2] = static_cast<unsigned char>(colour);
  }

  // The desktop's size as last measured by Capture or Present.
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // The picture the buffer holds: the desktop's size at the first capture.
  // A later change of the desktop's size leaves it as it is, and both
  // transfers keep to the smaller of the two.
  int PictureWidth() const { return m_pictureWidth; }
  int PictureHeight() const { return m_pictureHeight; }
  // Bytes per buffer row: 3 x width rounded up to a multiple of 4.
  int Stride() const { return m_stride; }
  // Stride() x PictureHeight() bytes, bottom row first; null before the
  // first capture.
  const unsigned char* Bits() const { return m_bits; }

 private:
  ptrdiff_t PixelOffset(int x, int y) const {
    return static_cast<ptrdiff_t>(m_pictureHeight - 1 - y) * m_stride + 3 * static_cast<ptrdiff_t>(x);
  }
  void MeasureDesktop();
  bool AllocatePicture();

  unsigned char* m_bits;
  int32_t m_height;
  int32_t m_width;
  int32_t m_pictureWidth;
  int32_t m_pictureHeight;
  int32_t m_stride;
};
