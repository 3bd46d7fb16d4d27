// PLATFORM: Windows.
// The transfers between the screen and the saver's picture, through a
// screen-compatible bitmap and the device-independent bitmap calls:
// GetDC, CreateCompatibleDC, CreateCompatibleBitmap, GetObjectA,
// SelectObject, BitBlt, GetDIBits (size, then pixels) or SetDIBits, then
// the releases. The picture stands at the virtual screen's origin, so it
// spans every monitor; the screen's device context uses the same
// coordinates.
// LIMITATIONS: the picture keeps the size it was allocated with; when the
// virtual screen has changed size since, only the part both share is moved,
// so no transfer ever runs past the picture's buffer or the screen.
// DEPENDENCIES: user32, gdi32.
#include "platform/ScreenTransfer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/VirtualScreen.h"
#include "platform/Win32.h"

namespace platform {
namespace {

// The 24-bit bottom-up description of `bitmap`, as read back by GetObjectA.
BITMAPINFOHEADER DibHeader(HBITMAP bitmap) {
  BITMAP description{};
  GetObjectA(bitmap, sizeof(description), &description);
  BITMAPINFOHEADER header;
  std::memset(&header, 0, sizeof(header));
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = description.bmWidth;
  header.biHeight = description.bmHeight;
  header.biPlanes = description.bmPlanes;
  header.biBitCount = 24;
  return header;
}

// A screen context, a compatible memory context and a compatible bitmap of
// the given size selected into it; all released when it goes.
class ScreenBitmap {
 public:
  ScreenBitmap(int width, int height)
      : m_screen(GetDC(nullptr)),
        m_memory(CreateCompatibleDC(m_screen)),
        m_bitmap(CreateCompatibleBitmap(m_screen, width, height)),
        m_header(DibHeader(m_bitmap)) {
    m_previous = SelectObject(m_memory, m_bitmap);
  }
  ~ScreenBitmap() {
    SelectObject(m_memory, m_previous);
    DeleteDC(m_memory);
    DeleteObject(m_bitmap);
    ReleaseDC(nullptr, m_screen);
  }
  ScreenBitmap(const ScreenBitmap&) = delete;
  ScreenBitmap& operator=(const ScreenBitmap&) = delete;

  HDC Screen() const { return m_screen; }
  HDC Memory() const { return m_memory; }
  HBITMAP Bitmap() const { return m_bitmap; }
  BITMAPINFOHEADER& Header() { return m_header; }
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(&m_header); }

 private:
  HDC m_screen;
  HDC m_memory;
  HBITMAP m_bitmap;
  BITMAPINFOHEADER m_header;
  HGDIOBJ m_previous = nullptr;
};

// `wanted`, cut to the picture and to the virtual screen (the picture's
// (0, 0) is the screen's top-left corner); empty when nothing is left.
PicturePart Shared(const PicturePart& wanted, int width, int height, const ScreenArea& screen) {
  const int64_t left = std::max<int64_t>(wanted.x, 0);
  const int64_t top = std::max<int64_t>(wanted.y, 0);
  const int64_t right =
      std::min<int64_t>({int64_t{wanted.x} + wanted.width, width, int64_t{screen.width}});
  const int64_t bottom =
      std::min<int64_t>({int64_t{wanted.y} + wanted.height, height, int64_t{screen.height}});
  if (right <= left || bottom <= top) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

// Where `part`'s bottom row starts in a bottom-up picture.
size_t PartOffset(const PicturePart& part, int height, int stride) {
  return static_cast<size_t>(height - part.y - part.height) * static_cast<size_t>(stride) +
         3 * static_cast<size_t>(part.x);
}

// Copies `rows` rows between two bottom-up pictures of different strides.
void CopyRows(const unsigned char* from, int fromStride, unsigned char* to, int toStride, int rows,
              int rowBytes) {
  for (int row = 0; row < rows; ++row) {
    std::memcpy(to + static_cast<size_t>(row) * toStride,
                from + static_cast<size_t>(row) * fromStride, rowBytes);
  }
}

}  // namespace

void CaptureScreen(unsigned char* bits, int width, int height) {
  const ScreenArea screen = MeasureVirtualScreen();
  const PicturePart part = Shared({0, 0, width, height}, width, height, screen);
  if (part.width == 0) return;
  ScreenBitmap transfer(part.width, part.height);
  BitBlt(transfer.Memory(), 0, 0, part.width, part.height, transfer.Screen(), screen.x + part.x,
         screen.y + part.y, SRCCOPY);
  BITMAPINFOHEADER& header = transfer.Header();
  const int lines = header.biHeight;
  // The first call only fills in biSizeImage.
  GetDIBits(transfer.Screen(), transfer.Bitmap(), 0, lines, nullptr, transfer.Info(),
            DIB_RGB_COLORS);
  const int sharedStride = DibStride(part.width);
  if (header.biSizeImage > static_cast<DWORD>(sharedStride) * part.height) return;
  unsigned char* target = bits + PartOffset(part, height, DibStride(width));
  if (part.width == width) {
    GetDIBits(transfer.Screen(), transfer.Bitmap(), 0, lines, target, transfer.Info(),
              DIB_RGB_COLORS);
    return;
  }
  std::vector<unsigned char> shared(static_cast<size_t>(sharedStride) * part.height);
  GetDIBits(transfer.Screen(), transfer.Bitmap(), 0, lines, shared.data(), transfer.Info(),
            DIB_RGB_COLORS);
  CopyRows(shared.data(), sharedStride, target, DibStride(width), part.height, 3 * part.width);
}

void PresentScreenPart(const unsigned char* bits, int width, int height,
                       const PicturePart& wanted) {
  const ScreenArea screen = MeasureVirtualScreen();
  const PicturePart part = Shared(wanted, width, height, screen);
  if (part.width == 0) return;
  ScreenBitmap transfer(part.width, part.height);
  const unsigned char* source = bits + PartOffset(part, height, DibStride(width));
  std::vector<unsigned char> shared;
  if (part.width != width) {
    const int sharedStride = DibStride(part.width);
    shared.resize(static_cast<size_t>(sharedStride) * part.height);
    CopyRows(source, DibStride(width), shared.data(), sharedStride, part.height, 3 * part.width);
    source = shared.data();
  }
  SetDIBits(transfer.Screen(), transfer.Bitmap(), 0, transfer.Header().biHeight, source,
            transfer.Info(), DIB_RGB_COLORS);
  BitBlt(transfer.Screen(), screen.x + part.x, screen.y + part.y, part.width, part.height,
         transfer.Memory(), 0, 0, SRCCOPY);
}

void PresentScreen(const unsigned char* bits, int width, int height) {
  PresentScreenPart(bits, width, height, {0, 0, width, height});
}

}  // namespace platform
