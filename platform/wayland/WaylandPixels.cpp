// BACKEND      wayland: captured frames into the desktop picture.
// SUPPORTS     XRGB/ARGB/XBGR/ABGR/RGBX/RGBA/BGRX/BGRA 8888 and RGB/BGR 888
//              as little-endian words; y-inverted frames; the eight output
//              transforms (rotations by quarter turns, mirrored or not).
// LIMITATIONS  10-bit and 16-bit formats are refused (no capture here
//              offers them for shm); alpha is dropped.
// DEPENDS      the standard library.
#include "platform/wayland/WaylandPixels.h"

#include <algorithm>
#include <cstring>

namespace platform::wayland {
namespace {

uint32_t Word(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return kOpaque | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// The pixel at `p` as 0xFFRRGGBB.
uint32_t ReadPixel(uint32_t format, const unsigned char* p) {
  switch (format) {
    case kShmArgb8888:
    case kShmXrgb8888:
      return kOpaque | (Word(p) & 0xFFFFFFu);
    case kShmAbgr8888:
    case kShmXbgr8888: {
      const uint32_t w = Word(p);
      return Rgb(w, w >> 8, w >> 16);
    }
    case kShmRgba8888:
    case kShmRgbx8888: {
      const uint32_t w = Word(p);
      return Rgb(w >> 24, w >> 16, w >> 8);
    }
    case kShmBgra8888:
    case kShmBgrx8888: {
      const uint32_t w = Word(p);
      return Rgb(w >> 8, w >> 16, w >> 24);
    }
    case kShmRgb888:  // bytes B, G, R
      return Rgb(p[2], p[1], p[0]);
    case kShmBgr888:  // bytes R, G, B
      return Rgb(p[0], p[1], p[2]);
    default:
      return kOpaque;
  }
}

// The common case, the picture's own layout: a straight pass the compiler
// turns into vector code.
void PlaceXrgbRow(const unsigned char* from, uint32_t* to, int count) {
  for (int column = 0; column < count; ++column) {
    uint32_t word;
    std::memcpy(&word, from + static_cast<ptrdiff_t>(column) * 4, sizeof word);
    to[column] = word | kOpaque;
  }
}

bool Quarter(int transform) { return (transform & 1) != 0; }

const unsigned char* FrameRow(const Frame& frame, int y) {
  const int row = frame.yInverted ? frame.height - 1 - y : y;
  return frame.data + static_cast<ptrdiff_t>(row) * frame.stride;
}

}  // namespace

int BytesPerPixel(uint32_t format) {
  switch (format) {
    case kShmArgb8888:
    case kShmXrgb8888:
    case kShmAbgr8888:
    case kShmXbgr8888:
    case kShmRgba8888:
    case kShmRgbx8888:
    case kShmBgra8888:
    case kShmBgrx8888:
      return 4;
    case kShmRgb888:
    case kShmBgr888:
      return 3;
    default:
      return 0;
  }
}

void ShownSize(const Frame& frame, int* width, int* height) {
  const bool quarter = Quarter(frame.transform);
  *width = quarter ? frame.height : frame.width;
  *height = quarter ? frame.width : frame.height;
}

// The output shows the picture the compositor drew into the frame turned
// back: the frame is the shown picture mirrored (for transforms 4-7) and
// then turned a quarter counter-clockwise `transform & 3` times.
void FramePoint(int transform, int shownWidth, int shownHeight, int x, int y, int* frameX,
                int* frameY) {
  int w = shownWidth;
  int h = shownHeight;
  if (transform & 4) x = w - 1 - x;
  for (int turn = 0; turn < (transform & 3); ++turn) {
    // A quarter counter-clockwise: (x, y) of a w x h picture goes to
    // (y, w - 1 - x) of the h x w one.
    const int turnedX = y;
    const int turnedY = w - 1 - x;
    x = turnedX;
    y = turnedY;
    std::swap(w, h);
  }
  *frameX = x;
  *frameY = y;
}

bool PlaceFrame(const Frame& frame, const PictureView& picture, int x, int y) {
  const int bytes = BytesPerPixel(frame.format);
  if (bytes == 0 || frame.data == nullptr || frame.width <= 0 || frame.height <= 0 ||
      frame.stride < frame.width * bytes) {
    return false;
  }
  int shownWidth = 0;
  int shownHeight = 0;
  ShownSize(frame, &shownWidth, &shownHeight);
  const int x0 = std::max(0, -x);
  const int y0 = std::max(0, -y);
  const int x1 = std::min(shownWidth, picture.width - x);
  const int y1 = std::min(shownHeight, picture.height - y);
  const bool plain = (frame.transform & 7) == 0;
  for (int row = y0; row < y1; ++row) {
    uint32_t* to = picture.pixels + static_cast<ptrdiff_t>(y + row) * picture.pitch + x;
    if (plain) {
      const unsigned char* from = FrameRow(frame, row);
      if (frame.format == kShmXrgb8888 || frame.format == kShmArgb8888) {
        PlaceXrgbRow(from + static_cast<ptrdiff_t>(x0) * bytes, to + x0, x1 - x0);
        continue;
      }
      for (int column = x0; column < x1; ++column) {
        to[column] = ReadPixel(frame.format, from + static_cast<ptrdiff_t>(column) * bytes);
      }
      continue;
    }
    for (int column = x0; column < x1; ++column) {
      int fx = 0;
      int fy = 0;
      FramePoint(frame.transform, shownWidth, shownHeight, column, row, &fx, &fy);
      to[column] =
          ReadPixel(frame.format, FrameRow(frame, fy) + static_cast<ptrdiff_t>(fx) * bytes);
    }
  }
  return true;
}

void PlaceRgbRows(const unsigned char* rgb, int width, int height, const PictureView& picture) {
  const int columns = std::min(width, picture.width);
  const int rows = std::min(height, picture.height);
  for (int y = 0; y < rows; ++y) {
    const unsigned char* from = rgb + static_cast<ptrdiff_t>(y) * width * 3;
    uint32_t* to = picture.pixels + static_cast<ptrdiff_t>(y) * picture.pitch;
    for (int x = 0; x < columns; ++x) to[x] = Rgb(from[3 * x], from[3 * x + 1], from[3 * x + 2]);
  }
}

}  // namespace platform::wayland
