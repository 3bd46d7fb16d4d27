// The words-to-picture pair and the picture copy that the offscreen
// backend and the hack's window target share: channel order, bottom-up
// rows, padded strides, the other bits of a word, clipping.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ScreenTransfer.h"
#include "pixels/PictureRows.h"

namespace {

using platform::DibStride;

// Pixel (x, y), y from the top, of a width x height picture, as 0xRRGGBB.
uint32_t At(const std::vector<unsigned char>& bits, int width, int height, int x, int y) {
  const unsigned char* pixel =
      bits.data() + static_cast<size_t>(height - 1 - y) * DibStride(width) + 3 * x;
  return static_cast<uint32_t>(pixel[2]) << 16 | static_cast<uint32_t>(pixel[1]) << 8 | pixel[0];
}

uint32_t Colour(int x, int y) { return static_cast<uint32_t>(0x10203 * (x + 1) + 0x30507 * y); }

TEST(PictureRowsTest, WordsAndPictureRoundTrip) {
  // Odd widths pad the picture's rows; the words' rows are wider still.
  for (int width : {1, 3, 5, 8}) {
    const int height = 3;
    const ptrdiff_t pitch = width + 2;
    std::vector<uint32_t> words(static_cast<size_t>(pitch) * height, 0xDEADBEEF);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) words[y * pitch + x] = 0xFF000000u | Colour(x, y);
    }
    std::vector<unsigned char> bits(static_cast<size_t>(DibStride(width)) * height, 0);
    platform::WordsToPicture(words.data(), pitch, width, height, bits.data(), width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(At(bits, width, height, x, y), Colour(x, y) & 0xFFFFFFu) << width << " " << x;
      }
    }
    std::vector<uint32_t> back(static_cast<size_t>(pitch) * height, 7);
    platform::PictureToWords(bits.data(), width, height, width, height, back.data(), pitch,
                             0xAA000000u);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        ASSERT_EQ(back[y * pitch + x], 0xAA000000u | (Colour(x, y) & 0xFFFFFFu)) << width;
      }
      // Beyond the columns, nothing is written.
      EXPECT_EQ(back[y * pitch + width], 7u);
    }
  }
}

TEST(PictureRowsTest, ACopyLandsAtItsPlaceClipped) {
  const int width = 4;
  const int height = 3;
  std::vector<unsigned char> part(static_cast<size_t>(DibStride(width)) * height);
  std::vector<uint32_t> words(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) words[y * width + x] = Colour(x, y);
  }
  platform::WordsToPicture(words.data(), width, width, height, part.data(), width, height);
  const struct {
    int toWidth, toHeight, x, y;
  } cases[] = {
      {4, 3, 0, 0}, {7, 6, 2, 1}, {5, 4, 3, 2},  // the last clipped right and below
      {2, 2, 0, 0}, {9, 9, 9, 0},                // smaller; wholly outside
  };
  for (const auto& c : cases) {
    std::vector<unsigned char> to(static_cast<size_t>(DibStride(c.toWidth)) * c.toHeight, 0);
    platform::CopyPicture(part.data(), width, height, to.data(), c.toWidth, c.toHeight, c.x, c.y);
    for (int y = 0; y < c.toHeight; ++y) {
      for (int x = 0; x < c.toWidth; ++x) {
        const bool inside = x >= c.x && x < c.x + width && y >= c.y && y < c.y + height;
        const uint32_t expected = inside ? Colour(x - c.x, y - c.y) : 0;
        ASSERT_EQ(At(to, c.toWidth, c.toHeight, x, y), expected)
            << c.toWidth << "x" << c.toHeight << " at " << c.x << "," << c.y << ": " << x << ","
            << y;
      }
    }
  }
}

}  // namespace
