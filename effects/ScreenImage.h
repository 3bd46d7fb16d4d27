// The in-memory copy of the desktop that every effect works on: a 24-bit
// bottom-up device-independent bitmap, captured once and presented onto the
// whole screen after each frame.
//
// Where the platform lends surfaces in the screen's own format
// (platform/ScreenTransfer.h), the picture lives there instead while they
// are lent: pixels are read and written in the current surface, and Present
// sends it without converting anything. With two surfaces, Present starts
// showing the current one, behind the other's present if that is still
// under way, and the next frame is written into the other once the screen
// has read it, brought up to date first from a log of the pixels changed
// since the last present; the screen's copy and the steps overlap. The
// buffer is brought up to date from the current surface whenever it is
// asked for (Bits) and before the surfaces are given back, so what callers
// see never depends on where the picture lives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/ChannelKernels.h"
#include "effects/PackedColour.h"

#include "platform/ScreenLink.h"
#include "platform/ScreenTransfer.h"

class CMyScreenImage {
 public:
  // The picture of the screen, or of what `screen` stands for (which must
  // outlive it).
  CMyScreenImage();
  explicit CMyScreenImage(platform::ScreenLink& screen);
  virtual ~CMyScreenImage();
  CMyScreenImage(const CMyScreenImage&) = delete;
  CMyScreenImage& operator=(const CMyScreenImage&) = delete;

  // Copies the desktop picture into the buffer, allocated on the first call
  // at the desktop's size then. Returns 1 (0 only when that buffer cannot be
  // allocated).
  int Capture();
  // Copies the buffer onto the screen from the picture's origin on. Returns 1.
  int Present();
  // From now on Present copies only the picture's part at (x, y), width x
  // height in screen coordinates, and leaves the rest of the screen as it
  // is (a preview's host; after the first capture, whose origin it uses).
  // Where the platform lends surfaces, or cannot show a part alone, the
  // whole picture is still shown.
  void PresentOnly(int32_t x, int32_t y, int32_t width, int32_t height);
  // Keeps the picture in one surface (before the first capture): for a
  // loop whose presents come far apart, each with a pause after it that
  // hides the wait for the screen's copy (the hack's, paced to the
  // monitor). The second surface saves that wait, but every change is
  // then written twice.
  void KeepOneSurface() { m_oneSurface = true; }

  // Pixel (x, y), y counted from the top, of the picture held. No range
  // checks: callers keep within PictureWidth() x PictureHeight().
  PackedColour ReadPixel(int x, int y) const {
    if (m_surface != nullptr) return FromSurfacePixel(m_surface[SurfaceOffset(x, y)]);
    const unsigned char* pixel = m_bits + PixelOffset(x, y);
    return static_cast<PackedColour>(pixel[2]) | (static_cast<PackedColour>(pixel[1]) << 8) |
           (static_cast<PackedColour>(pixel[0]) << 16);
  }
  void WritePixel(int x, int y, PackedColour colour) {
    if (m_surface != nullptr) {
      const uint32_t pixel = SurfacePixel(colour, m_surfaceFill);
      m_surface[SurfaceOffset(x, y)] = pixel;
      NoteChange(x, y, kPixelChanged, pixel);
      return;
    }
    unsigned char* pixel = m_bits + PixelOffset(x, y);
    pixel[0] = static_cast<unsigned char>(colour >> 16);
    pixel[1] = static_cast<unsigned char>(colour >> 8);
    pixel[2] = static_cast<unsigned char>(colour);
  }

  // Where the picture lives now, for loops that write many pixels at once:
  // the current surface (rows top-down, 32-bit pixels) when there is one,
  // else the buffer (bottom row first, 3 bytes per pixel). Such a loop
  // notes every change it makes in a surface with NoteChange.
  struct Planes {
    unsigned char* bits;  // null while a surface holds the picture
    ptrdiff_t stride;
    uint32_t* surface;  // null when the buffer holds it
    ptrdiff_t surfacePitch;
    uint32_t surfaceFill;
  };
  Planes WritablePlanes() {
    if (m_surface != nullptr) {
      return Planes{nullptr, 0, m_surface, m_surfacePitch, m_surfaceFill};
    }
    return Planes{m_bits, m_stride, nullptr, 0, 0};
  }
  // What a write into a surface set around (x, y) to the surface pixel
  // `pixel`: the pixel, the plus sign of five pixels, or the 3 x 3 block
  // centred there (which must then lie in the picture).
  enum ChangeShape : uint32_t { kPixelChanged = 0, kPlusChanged = 1, kBlockChanged = 2 };
  void NoteChange(int x, int y, ChangeShape shape, uint32_t pixel) {
    if (MarksTiles()) MarkTiles(x, y, shape);
    if (!m_logging) return;
    if (m_changes.size() >= m_changeLimit) {
      ForgetChanges();
      return;
    }
    m_changes.push_back(Change{static_cast<uint32_t>(SurfaceOffset(x, y)) << 2 | shape, pixel});
  }

  // Whether the screen presents only the tiles that changed, which every
  // change to a surface is then to be noted for (and only a change).
  bool MarksTiles() const { return m_tiles.marks != nullptr && *m_tiles.live; }

  // A colour as a surface pixel: blue in bits 0-7, green 8-15, red 16-23,
  // `fill` in the rest; and back, from the channel bits only.
  static uint32_t SurfacePixel(PackedColour colour, uint32_t fill) {
    return SurfaceWord(static_cast<unsigned>(BlueOf(colour)),
                       static_cast<unsigned>(GreenOf(colour)), static_cast<unsigned>(RedOf(colour)),
                       fill);
  }
  static PackedColour FromSurfacePixel(uint32_t pixel) {
    return PackColour(static_cast<int>(SurfaceChannel(pixel, 2)),
                      static_cast<int>(SurfaceChannel(pixel, 1)),
                      static_cast<int>(SurfaceChannel(pixel, 0)));
  }

  // The desktop's size as last measured by Capture or Present.
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // The picture the buffer holds: the desktop's size at the first capture.
  // A later change of the desktop's size leaves it as it is, and both
  // transfers keep to the smaller of the two.
  int PictureWidth() const { return m_pictureWidth; }
  int PictureHeight() const { return m_pictureHeight; }
  // Where the picture's pixel (0, 0) stands on the screen: the virtual
  // screen's top-left corner at the first capture (negative where a monitor
  // stands left of or above the primary one). Screen position (sx, sy) is
  // picture pixel (sx - PictureX(), sy - PictureY()).
  int PictureX() const { return m_pictureX; }
  int PictureY() const { return m_pictureY; }
  // Bytes per buffer row: 3 x width rounded up to a multiple of 4.
  int Stride() const { return m_stride; }
  // Stride() x PictureHeight() bytes, bottom row first; null before the
  // first capture. While a surface holds the picture, this converts it
  // into the buffer first: the whole picture, at every call.
  const unsigned char* Bits() const;

 private:
  struct Surface {
    uint32_t* pixels;
    ptrdiff_t pitch;
  };
  struct Change {
    uint32_t where;  // offset in the surface << 2 | shape
    uint32_t pixel;
  };

  ptrdiff_t PixelOffset(int x, int y) const {
    return static_cast<ptrdiff_t>(m_pictureHeight - 1 - y) * m_stride +
           3 * static_cast<ptrdiff_t>(x);
  }
  ptrdiff_t SurfaceOffset(int x, int y) const {
    return static_cast<ptrdiff_t>(y) * m_surfacePitch + x;
  }
  // The tiles a change touches, for a link that presents only those; a
  // change spans at most two tiles each way (tiles are 2 pixels or more).
  void MarkTiles(int x, int y, ChangeShape shape) {
    const int reach = shape == kPixelChanged ? 0 : 1;
    const int shift = m_tiles.shift;
    const ptrdiff_t top = (((y - reach) >> shift) + 1) * m_tiles.pitch + 1;
    const ptrdiff_t bottom = (((y + reach) >> shift) + 1) * m_tiles.pitch + 1;
    const int left = (x - reach) >> shift;
    const int right = (x + reach) >> shift;
    m_tiles.marks[top + left] = m_tiles.marks[top + right] = 1;
    m_tiles.marks[bottom + left] = m_tiles.marks[bottom + right] = 1;
  }
  void MeasureDesktop();
  bool AllocatePicture();
  // Takes surface 0, lent holding the picture, and borrows the second.
  void BorrowSurfaces(const platform::PresentSurface& first);
  bool BorrowSecondSurface();
  // Gives the surfaces back once no present is under way; the picture goes
  // into the buffer first unless `keepPicture` is false (a capture is about
  // to refill all of it).
  void ReturnSurfaces(bool keepPicture);
  void UseSurface(int index);
  // Makes the surface other than the current one show the same picture.
  void UpdateOtherSurface();
  void ForgetChanges();
  void CopySurfaceToBits() const;

  platform::ScreenLink* m_screen;
  unsigned char* m_bits;
  int32_t m_height;
  int32_t m_width;
  int32_t m_pictureWidth;
  int32_t m_pictureHeight;
  int32_t m_screenX;  // the virtual screen's origin as last measured
  int32_t m_screenY;
  int32_t m_pictureX;
  int32_t m_pictureY;
  int32_t m_stride;
  bool m_presentsPart = false;
  platform::PicturePart m_presentedPart;

  Surface m_surfaces[2];
  int m_surfaceCount;   // lent: 0, 1 or 2
  int m_current;        // the one pixels are read and written in
  uint32_t* m_surface;  // m_surfaces[m_current].pixels, or null
  ptrdiff_t m_surfacePitch;
  uint32_t m_surfaceFill;
  platform::TileMarks m_tiles;
  // Writes to the current surface since the other one last matched it,
  // replayed there in order; when they are too many (or unknown), the other
  // is copied whole.
  std::vector<Change> m_changes;
  size_t m_changeLimit;
  bool m_logging;
  bool m_otherStale;
  bool m_oneSurface;
};
