// The one home of the conversions between 32-bit pixel words (a surface's,
// the offscreen screen's, the made-up desktop's: top row first, the
// colours in the low 24 bits, as pixels/SurfaceWord.h packs and unpacks
// them) and the 24-bit bottom-up picture (platform/ScreenTransfer.h), of
// that picture's row length, and of the copy of one picture's part into
// another.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Bytes per row of a 24-bit picture `width` pixels wide.
constexpr int DibStride(int width) { return ((3 * width + 3) / 4) * 4; }

// Words into a picture: the top-left columns x rows of `words` (rows `pitch`
// words apart) into the width x height picture `bits`; the bits of a word
// beyond its colours are ignored, and the picture's other pixels stay.
void WordsToPicture(const uint32_t* words, ptrdiff_t pitch, int columns, int rows,
                    unsigned char* bits, int width, int height);
// The reverse: the picture's top-left columns x rows into `words`, `fill`
// in each word's other bits.
void PictureToWords(const unsigned char* bits, int width, int height, int columns, int rows,
                    uint32_t* words, ptrdiff_t pitch, uint32_t fill);

// The width x height picture `from` copied into the toWidth x toHeight
// picture `to`, its top-left pixel at (x, y) there (x, y >= 0), clipped to
// `to`.
void CopyPicture(const unsigned char* from, int width, int height, unsigned char* to, int toWidth,
                 int toHeight, int x, int y);

}  // namespace platform
