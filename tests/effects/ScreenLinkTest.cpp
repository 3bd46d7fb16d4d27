// A picture whose screen is a link of its own (a program's window, not the
// screen): captures come from the link and presents go to it, and the
// screen is neither read nor written; a thumbnail drawn into it samples
// the link's picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effects/PreviewThumbnail.h"
#include "effects/ScreenImage.h"
#include "pixels/PictureRows.h"
#include "platform/ScreenLink.h"
#include "platform/offscreen/Offscreen.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

PackedColour GradientAt(int x, int y) { return PackColour(200, 5 * y, 4 * x); }

// A window's worth of memory: a picture to capture, and what was presented
// last (through a surface of its own, which it lends).
class MemoryLink : public platform::ScreenLink {
 public:
  MemoryLink() : picture_(static_cast<size_t>(platform::DibStride(kWidth)) * kHeight) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        unsigned char* pixel =
            picture_.data() + (kHeight - 1 - y) * platform::DibStride(kWidth) + 3 * x;
        const PackedColour colour = GradientAt(x, y);
        pixel[0] = static_cast<unsigned char>(colour >> 16);
        pixel[1] = static_cast<unsigned char>(colour >> 8);
        pixel[2] = static_cast<unsigned char>(colour);
      }
    }
  }
  platform::ScreenArea MeasureScreen() override { return {0, 0, kWidth, kHeight}; }
  void CaptureScreen(unsigned char* bits, int width, int height) override {
    platform::CopyPicture(picture_.data(), kWidth, kHeight, bits, width, height, 0, 0);
  }
  void PresentScreen(const unsigned char* bits, int, int) override {
    shown_.assign(bits, bits + picture_.size());
  }
  bool OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                          platform::PresentSurface* surface) override {
    if (index != 0) return false;
    surface_.assign(static_cast<size_t>(width) * height, 0);
    if (bits != nullptr) {
      platform::PictureToWords(bits, width, height, width, height, surface_.data(), width, 0);
    }
    *surface = platform::PresentSurface{surface_.data(), width, 0};
    return true;
  }
  bool CaptureToPresentSurface(int, int, int, platform::PresentSurface*) override { return false; }
  bool PresentFromSurface(int, int width, int height) override {
    shown_.assign(picture_.size(), 0);
    platform::WordsToPicture(surface_.data(), width, width, height, shown_.data(), width, height);
    return true;
  }
  void WaitForPresent() override {}
  void WaitForSurface(int) override {}
  void ClosePresentSurface(int) override {}

  // Pixel (x, y) of the picture shown last.
  PackedColour ShownAt(int x, int y) const {
    const unsigned char* pixel =
        shown_.data() + (kHeight - 1 - y) * platform::DibStride(kWidth) + 3 * x;
    return PackColour(pixel[2], pixel[1], pixel[0]);
  }

 private:
  std::vector<unsigned char> picture_;
  std::vector<unsigned char> shown_;
  std::vector<uint32_t> surface_;
};

class ScreenLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::offscreen::Reset(kWidth / 2, kHeight / 2); }
};

TEST_F(ScreenLinkTest, CapturesAndPresentsGoThroughTheLinkNotTheScreen) {
  const platform::offscreen::Screen before = platform::offscreen::GetScreen();
  MemoryLink link;
  CMyScreenImage image(link);
  image.Capture();
  // The link's size, not the screen's.
  ASSERT_EQ(image.PictureWidth(), kWidth);
  ASSERT_EQ(image.PictureHeight(), kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      ASSERT_EQ(image.ReadPixel(x, y), GradientAt(x, y)) << x << "," << y;
  }
  image.WritePixel(7, 9, PackColour(1, 2, 3));
  image.Present();
  EXPECT_EQ(link.ShownAt(7, 9), PackColour(1, 2, 3));
  EXPECT_EQ(link.ShownAt(8, 9), GradientAt(8, 9));
  EXPECT_EQ(platform::offscreen::GetScreen().pixels, before.pixels);
}

TEST_F(ScreenLinkTest, AThumbnailSamplesTheLinksPicture) {
  MemoryLink link;
  CMyScreenImage image(link);
  image.Capture();
  DrawThumbnail(image, 0, 0, kWidth / 4, kHeight / 4, kWidth, kHeight);
  image.Present();
  // Pixel (1, 1) of a quarter-size thumbnail samples the picture at (4, 4).
  EXPECT_EQ(link.ShownAt(1, 1), GradientAt(4, 4));
  // Outside the thumbnail, the picture as it was.
  EXPECT_EQ(link.ShownAt(kWidth - 1, kHeight - 1), GradientAt(kWidth - 1, kHeight - 1));
}

}  // namespace
