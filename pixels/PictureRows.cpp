/*
 * Converts between top-down 32-bit words and bottom-up 24-bit pictures, and pastes one such
 * picture into another. All three functions find a picture's rows through RowOffset, so the
 * vertical flip and the row padding are handled in one place, and each clips its extent before it
 * touches a pixel.
 */
#include "pixels/PictureRows.h"

#include <algorithm>
#include <cstring>

#include "pixels/SurfaceWord.h"

namespace platform {
namespace {

// Row y, counted from the top, of a picture `width` wide and `height` high.
ptrdiff_t RowOffset(int y, int width, int height) {
  // For a picture 2 wide and 3 high the stride is 8, so row 0 starts at byte 16 and row 2 at byte
  // 0.
  return static_cast<ptrdiff_t>(height - 1 - y) * DibStride(width);
}

}  // namespace

void WordsToPicture(const uint32_t* words, ptrdiff_t pitch, int columns, int rows,
                    unsigned char* bits, int width, int height) {
  columns = std::min(columns, width);
  rows = std::min(rows, height);
  for (int y = 0; y < rows; ++y) {
    const uint32_t* in = words + y * pitch;
    unsigned char* out = bits + RowOffset(y, width, height);
    for (int x = 0; x < columns; ++x, out += 3) {
      for (int k = 0; k < 3; ++k) out[k] = static_cast<unsigned char>(SurfaceChannel(in[x], k));
    }
  }
}

void PictureToWords(const unsigned char* bits, int width, int height, int columns, int rows,
                    uint32_t* words, ptrdiff_t pitch, uint32_t fill) {
  columns = std::min(columns, width);
  rows = std::min(rows, height);
  for (int y = 0; y < rows; ++y) {
    const unsigned char* in = bits + RowOffset(y, width, height);
    uint32_t* out = words + y * pitch;
    for (int x = 0; x < columns; ++x, in += 3) out[x] = SurfaceWord(in[0], in[1], in[2], fill);
  }
}

void CopyPicture(const unsigned char* from, int width, int height, unsigned char* to, int toWidth,
                 int toHeight, int x, int y) {
  const int columns = std::min(width, toWidth - x);
  const int rows = std::min(height, toHeight - y);
  // Must come before the copy: a negative column count would become a huge size_t.
  if (columns <= 0 || rows <= 0) return;
  for (int row = 0; row < rows; ++row) {
    // Copies pixel bytes only, so the row padding in `to` stays as it was.
    std::memcpy(to + RowOffset(y + row, toWidth, toHeight) + 3 * static_cast<ptrdiff_t>(x),
                from + RowOffset(row, width, height), 3 * static_cast<size_t>(columns));
  }
}

}  // namespace platform
