// A desktop picture the program brings itself: captures copy it and never
// read the screen, and a present lands in it, so that the preview's second
// capture finds the thumbnail the first one drew.
#include <gtest/gtest.h>

#include <cstdint>

#include "effects/PreviewThumbnail.h"
#include "effects/ScreenImage.h"
#include "platform/linux/ScreenSource.h"
#include "platform/offscreen/Offscreen.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A picture unlike the offscreen screen's pattern: colour from x and y.
platform::ScreenPicture Gradient(int width, int height) {
  platform::ScreenPicture picture;
  picture.width = width;
  picture.height = height;
  const int stride = platform::DibStride(width);
  picture.bits.assign(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    unsigned char* row = picture.bits.data() + static_cast<ptrdiff_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<unsigned char>(4 * x);
      row[3 * x + 1] = static_cast<unsigned char>(5 * y);
      row[3 * x + 2] = 200;
    }
  }
  return picture;
}

PackedColour GradientAt(int x, int y) { return PackColour(200, 5 * y, 4 * x); }

class ScreenSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::offscreen::Reset(kWidth, kHeight); }
  void TearDown() override { platform::ClearScreenSource(); }
};

TEST_F(ScreenSourceTest, CapturesCopyTheSourceNotTheScreen) {
  const platform::offscreen::Screen before = platform::offscreen::GetScreen();
  platform::SetScreenSource(Gradient(kWidth, kHeight));
  CMyScreenImage image;
  image.Capture();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(image.ReadPixel(x, y), GradientAt(x, y)) << x << "," << y;
  }
  // The screen is only written by presents.
  EXPECT_EQ(platform::offscreen::GetScreen().pixels, before.pixels);
  image.Present();
  image.Capture();
  EXPECT_EQ(image.ReadPixel(7, 9), GradientAt(7, 9));
}

TEST_F(ScreenSourceTest, APresentLandsInTheSource) {
  platform::SetScreenSource(Gradient(kWidth, kHeight));
  // The thumbnail is drawn, presented and its picture given back; the next
  // capture must see it, as the preview's melt does on a real screen.
  DrawPreviewThumbnail(0, 0, kWidth / 4, kHeight / 4);
  CMyScreenImage image;
  image.Capture();
  // Pixel (1, 1) of a quarter-size thumbnail samples the picture at (4, 4).
  EXPECT_EQ(image.ReadPixel(1, 1), GradientAt(4, 4));
  // Outside the thumbnail, the picture as it was.
  EXPECT_EQ(image.ReadPixel(kWidth - 1, kHeight - 1), GradientAt(kWidth - 1, kHeight - 1));
}

TEST_F(ScreenSourceTest, WithoutASourceTheScreenIsCaptured) {
  platform::SetScreenSource(Gradient(kWidth, kHeight));
  platform::ClearScreenSource();
  CMyScreenImage image;
  image.Capture();
  const uint32_t rgb = platform::offscreen::GetScreen().At(3, 2);
  EXPECT_EQ(image.ReadPixel(3, 2),
            PackColour(static_cast<int>(rgb >> 16) & 0xFF, static_cast<int>(rgb >> 8) & 0xFF,
                       static_cast<int>(rgb) & 0xFF));
}

}  // namespace
