// Pixels of every X layout into the saver's picture and back: channel
// positions and widths, pixel sizes, byte orders, bottom-up rows.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/ScreenTransfer.h"
#include "platform/x11/X11Pixels.h"

namespace {

using platform::DibStride;
using platform::x11::PixelFormat;
using platform::x11::PixelRows;

// Converts small images between X pixel layouts and the bottom-up picture of blue, green and red
// bytes, in both directions. Image packs and unpacks single pixels in a layout's own byte order,
// while ToByte and PicturePixel give the expected colour and its place, so PixelFormat is checked
// against separate arithmetic. Most tests run over the whole layout table: one way against
// expected values, then there and back from either side, then with known colours. The last test
// uses one layout to check that a partial copy stays within its corner.
struct Layout {
  const char* name;
  uint32_t red;
  uint32_t green;
  uint32_t blue;
  // Bits of a pixel that carry meaning, while bitsPerPixel is the room it takes in memory: depth
  // 24 in 32 bits leaves 8 bits unused.
  int depth;
  int bitsPerPixel;
  bool mostSignificantFirst;
};

// The corner test takes the first entry and relies on blue being its lowest byte.
const Layout kLayouts[] = {
    {"32-bit BGRX, the usual", 0xFF0000, 0x00FF00, 0x0000FF, 24, 32, false},
    {"32-bit XRGB in big-endian order", 0xFF0000, 0x00FF00, 0x0000FF, 24, 32, true},
    {"32-bit with red lowest", 0x0000FF, 0x00FF00, 0xFF0000, 24, 32, false},
    {"32-bit with alpha", 0xFF0000, 0x00FF00, 0x0000FF, 32, 32, false},
    {"30-bit deep colour", 0x3FF00000, 0x000FFC00, 0x000003FF, 30, 32, false},
    {"24-bit packed", 0xFF0000, 0x00FF00, 0x0000FF, 24, 24, false},
    {"24-bit packed, big-endian", 0xFF0000, 0x00FF00, 0x0000FF, 24, 24, true},
    {"16-bit 565", 0xF800, 0x07E0, 0x001F, 16, 16, false},
    {"16-bit 565, big-endian", 0xF800, 0x07E0, 0x001F, 16, 16, true},
    {"15-bit 555", 0x7C00, 0x03E0, 0x001F, 15, 16, false},
    {"8-bit 332", 0xE0, 0x1C, 0x03, 8, 8, false},
};

// An image in memory in one layout. Its bytes start at zero, so pixels that a conversion leaves
// alone read as 0.
class Image {
 public:
  // Rows are padded to a multiple of 4 bytes: 7 pixels of 24 bits need 21 bytes and get 24, and 7
  // pixels of 8 bits get 8.
  Image(const Layout& layout, int width, int height)
      : layout_(layout),
        bytesPerLine_((width * layout.bitsPerPixel / 8 + 3) / 4 * 4),
        data_(static_cast<size_t>(bytesPerLine_) * height) {}

  // The result points into data_, so it must not be used after the Image is gone.
  PixelRows Rows() {
    return {data_.data(), bytesPerLine_, layout_.bitsPerPixel, layout_.mostSignificantFirst};
  }
  void Set(int x, int y, uint32_t pixel) {
    const int bytes = layout_.bitsPerPixel / 8;
    unsigned char* p = &data_[static_cast<size_t>(y) * bytesPerLine_ + x * bytes];
    for (int i = 0; i < bytes; ++i) {
      // The first byte in memory takes the lowest bits, or the highest when mostSignificantFirst
      // is set: 0xF800 in 16 bits is stored as 00 F8 or as F8 00.
      const int shift = 8 * (layout_.mostSignificantFirst ? bytes - 1 - i : i);
      p[i] = static_cast<unsigned char>(pixel >> shift);
    }
  }
  // Undoes Set with the same shifts. Bits outside the channels come back too, so callers that want
  // only colours must mask them.
  uint32_t Get(int x, int y) const {
    const int bytes = layout_.bitsPerPixel / 8;
    const unsigned char* p = &data_[static_cast<size_t>(y) * bytesPerLine_ + x * bytes];
    uint32_t pixel = 0;
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (layout_.mostSignificantFirst ? bytes - 1 - i : i);
      pixel |= static_cast<uint32_t>(p[i]) << shift;
    }
    return pixel;
  }

 private:
  Layout layout_;
  // Must stay declared before data_, whose size is computed from it during construction.
  int bytesPerLine_;
  std::vector<unsigned char> data_;
};

// A channel's value scaled to 0 ... 255, rounded.
int ToByte(uint32_t pixel, uint32_t mask) {
  // The mask must not be 0, or the division below has no divisor. Half the maximum is added for
  // rounding: in a 5-bit channel 16 becomes (16 * 255 + 15) / 31 = 132.
  const uint32_t maximum = mask >> std::countr_zero(mask);
  const uint32_t value = (pixel & mask) >> std::countr_zero(mask);
  return static_cast<int>((value * 255 + maximum / 2) / maximum);
}

// The picture's blue, green, red bytes of pixel (x, y), counted from the top.
const unsigned char* PicturePixel(const std::vector<unsigned char>& picture, int width, int height,
                                  int x, int y) {
  // Row 0 of the picture is the last one in memory, so with 5 rows y = 0 starts 4 strides in.
  return &picture[static_cast<size_t>(height - 1 - y) * DibStride(width) + 3 * x];
}

constexpr int kWidth = 7;  // odd, so rows of both buffers carry padding
constexpr int kHeight = 5;

TEST(X11PixelConversionTest, ScreenPixelsReadAsTheirChannelsInTheRightPlace) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const PixelFormat format(layout.red, layout.green, layout.blue, layout.depth);
    Image image(layout, kWidth, kHeight);
    // A fixed seed gives the same pixels in every run, so a failure can be repeated.
    std::mt19937 random(7);
    const uint32_t channels = layout.red | layout.green | layout.blue;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) image.Set(x, y, random() & channels);
    }
    std::vector<unsigned char> picture(static_cast<size_t>(DibStride(kWidth)) * kHeight, 0);
    format.ImageToPicture(image.Rows(), kWidth, kHeight, picture.data(), kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t pixel = image.Get(x, y);
        const unsigned char* bgr = PicturePixel(picture, kWidth, kHeight, x, y);
        ASSERT_EQ(bgr[0], ToByte(pixel, layout.blue)) << x << "," << y;
        ASSERT_EQ(bgr[1], ToByte(pixel, layout.green)) << x << "," << y;
        ASSERT_EQ(bgr[2], ToByte(pixel, layout.red)) << x << "," << y;
      }
    }
  }
}

// Of the layouts in the table, only the 30-bit one with its 10-bit channels is turned down.
bool ChannelsFitInAByte(const Layout& layout) {
  return std::popcount(layout.red) <= 8 && std::popcount(layout.green) <= 8 &&
         std::popcount(layout.blue) <= 8;
}

// With channels of 8 bits or fewer a screen pixel survives the picture, so
// a frame without steps shows the screen exactly as it was.
TEST(X11PixelConversionTest, ScreenPixelsComeBackUnchangedThroughThePicture) {
  for (const Layout& layout : kLayouts) {
    if (!ChannelsFitInAByte(layout)) continue;
    SCOPED_TRACE(layout.name);
    const PixelFormat format(layout.red, layout.green, layout.blue, layout.depth);
    // Shifting a 32-bit value by 32 is undefined, so the full mask is written out for that depth.
    const uint32_t depthBits = layout.depth >= 32 ? 0xFFFFFFFFu : (1u << layout.depth) - 1;
    // Bits inside the depth that belong to no channel, here 0xFF000000 for the layout with alpha
    // and 0 for the others. They are set in the original, so PictureToImage must set them as well.
    const uint32_t fill = depthBits & ~(layout.red | layout.green | layout.blue);
    Image original(layout, kWidth, kHeight);
    std::mt19937 random(11);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) original.Set(x, y, (random() & (depthBits & ~fill)) | fill);
    }
    std::vector<unsigned char> picture(static_cast<size_t>(DibStride(kWidth)) * kHeight, 0);
    format.ImageToPicture(original.Rows(), kWidth, kHeight, picture.data(), kWidth, kHeight);
    Image copy(layout, kWidth, kHeight);
    format.PictureToImage(picture.data(), kWidth, kHeight, kWidth, kHeight, copy.Rows());
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(copy.Get(x, y), original.Get(x, y)) << x << "," << y;
    }
  }
}

// Wider channels lose their low bits in the picture, once: from then on the
// picture's colours survive the screen.
TEST(X11PixelConversionTest, PictureColoursComeBackUnchangedThroughTheScreen) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const PixelFormat format(layout.red, layout.green, layout.blue, layout.depth);
    std::vector<unsigned char> picture(static_cast<size_t>(DibStride(kWidth)) * kHeight, 0);
    std::mt19937 random(13);
    for (unsigned char& byte : picture) byte = static_cast<unsigned char>(random());
    Image image(layout, kWidth, kHeight);
    // Starts as a copy so that bytes the conversion does not write, such as row padding, are equal
    // when whole buffers are compared.
    std::vector<unsigned char> once = picture;
    format.PictureToImage(picture.data(), kWidth, kHeight, kWidth, kHeight, image.Rows());
    format.ImageToPicture(image.Rows(), kWidth, kHeight, once.data(), kWidth, kHeight);
    std::vector<unsigned char> twice = once;
    format.PictureToImage(once.data(), kWidth, kHeight, kWidth, kHeight, image.Rows());
    format.ImageToPicture(image.Rows(), kWidth, kHeight, twice.data(), kWidth, kHeight);
    EXPECT_EQ(twice, once);
    // Channels of exactly 8 bits lose nothing, so even the first pass must return the random
    // picture. Narrower or wider ones only have to settle after it.
    const bool byteChannels = std::popcount(layout.red) == 8 && std::popcount(layout.green) == 8 &&
                              std::popcount(layout.blue) == 8;
    if (byteChannels) {
      EXPECT_EQ(once, picture);
    }
  }
}

TEST(X11PixelConversionTest, PictureColoursKeepBlackAndWhiteAndTheirOrder) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    const PixelFormat format(layout.red, layout.green, layout.blue, layout.depth);
    std::vector<unsigned char> picture(static_cast<size_t>(DibStride(3)) * 1);
    const unsigned char colours[9] = {255, 255, 255, 0, 0, 0, 255, 0, 0};  // white, black, blue
    std::copy(colours, colours + 9, picture.begin());
    Image image(layout, 3, 1);
    format.PictureToImage(picture.data(), 3, 1, 3, 1, image.Rows());
    const uint32_t channels = layout.red | layout.green | layout.blue;
    // White must fill each channel completely, so 255 becomes 31 in 5 bits. The mask leaves out
    // bits that belong to no channel.
    EXPECT_EQ(image.Get(0, 0) & channels, channels);
    EXPECT_EQ(image.Get(1, 0) & channels, 0u);
    EXPECT_EQ(image.Get(2, 0) & channels, layout.blue);
  }
}

TEST(X11PixelConversionTest, OnlyTheGivenCornerIsTouched) {
  const Layout& layout = kLayouts[0];
  const PixelFormat format(layout.red, layout.green, layout.blue, layout.depth);
  Image image(layout, kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) image.Set(x, y, 0x123456);
  }
  // A picture larger than the screen part copied: the rest stays as it was.
  std::vector<unsigned char> picture(static_cast<size_t>(DibStride(kWidth)) * kHeight, 0xAA);
  // Copies 3 columns and 2 rows from the top left, which lie in the last two rows of the picture's
  // memory.
  format.ImageToPicture(image.Rows(), 3, 2, picture.data(), kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* bgr = PicturePixel(picture, kWidth, kHeight, x, y);
      const bool copied = x < 3 && y < 2;
      EXPECT_EQ(bgr[0], copied ? 0x56 : 0xAA) << x << "," << y;
    }
  }
  Image target(layout, kWidth, kHeight);
  // The neighbours at (2, 0) and (0, 1) hold copied colours in the picture, so writing beyond the
  // 2 by 1 corner would show up as something other than 0.
  format.PictureToImage(picture.data(), kWidth, kHeight, 2, 1, target.Rows());
  EXPECT_EQ(target.Get(1, 0), 0x123456u);
  EXPECT_EQ(target.Get(2, 0), 0u);
  EXPECT_EQ(target.Get(0, 1), 0u);
}

}  // namespace
