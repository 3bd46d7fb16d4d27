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
    if (m_surface != nullptr) {
      m_surface[static_cast<ptrdiff_t>(y) * m_surfacePitch + x] = SurfacePixel(colour, m_surfaceFill);
    }
  }

  // Where the pixels live, for loops that write many at once: the buffer
  // (bottom row first) and, while the platform lends one, its copy of the
  // picture in the screen's format (rows top-down), from which Present
  // shows the picture without converting it. A writer keeps both in step,
  // as WritePixel does.
  struct Planes {
    unsigned char* bits;
    ptrdiff_t stride;
    uint32_t* surface;  // null when there is no such copy
    ptrdiff_t surfacePitch;
    uint32_t surfaceFill;
  };
  Planes WritablePlanes() {
    return Planes{m_bits, m_stride, m_surface, m_surfacePitch, m_surfaceFill};
  }
  // A colour in the surface's format: blue in bits 0-7, green 8-15, red 16-23.
  static uint32_t SurfacePixel(PackedColour colour, uint32_t fill) {
    return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu) | fill;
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
  // The platform's copy is borrowed after every capture and present that
  // could refill it, and given back before the picture is refilled.
  void OpenSurface();
  void CloseSurface();

  unsigned char* m_bits;
  int32_t m_height;
  int32_t m_width;
  int32_t m_pictureWidth;
  int32_t m_pictureHeight;
  int32_t m_stride;
  uint32_t* m_surface;
  ptrdiff_t m_surfacePitch;
  uint32_t m_surfaceFill;
};
