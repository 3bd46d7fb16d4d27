// The in-memory desktop: buffer layout, the two transfers, and a desktop
// that changes size under it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/PackedColour.h"
#include "effects/ScreenImage.h"
#include "platform/ScreenTransfer.h"
#include "platform/offscreen/Offscreen.h"

namespace {

using platform::offscreen::GetScreen;
using platform::offscreen::PatternPixel;
using platform::offscreen::Screen;

// The offscreen screen holds 0x00RRGGBB; the image's packed colour has red low.
PackedColour FromScreen(uint32_t rgb) {
  return PackColour(static_cast<int>(rgb >> 16) & 0xFF, static_cast<int>(rgb >> 8) & 0xFF,
                    static_cast<int>(rgb) & 0xFF);
}

// A screen unlike the reset pattern, so that a copy from it is visible.
Screen ScreenOf(int width, int height, uint32_t salt) {
  Screen screen;
  screen.width = width;
  screen.height = height;
  screen.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // XOR with a salt that has a bit set in its low 24 changes every pixel of the pattern, and
      // the mask keeps the top byte zero as in the screen's own format.
      screen.pixels[static_cast<size_t>(y) * width + x] = (PatternPixel(x, y) ^ salt) & 0xFFFFFF;
    }
  }
  return screen;
}

// Width and height are passed apart from the screen because the image may hold only its top-left
// part, as with a 10 by 6 buffer under a 17 by 11 desktop. The ASSERT ends this helper at the
// first wrong pixel, not the calling test.
void ExpectImageShows(const CMyScreenImage& image, const Screen& screen, int width, int height) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(image.ReadPixel(x, y), FromScreen(screen.At(x, y))) << x << "," << y;
    }
  }
}

TEST(ScreenImageTest, RowsArePaddedToFourBytes) {
  // Three bytes a pixel, rounded up to a multiple of four: width 5 needs 15 bytes and gets 16,
  // 1366 needs 4098 and gets 4100, while 1024 needs exactly 3072.
  const struct {
    int width;
    int stride;
  } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {1024, 3072}, {1366, 4100}};
  for (const auto& c : cases) EXPECT_EQ(platform::DibStride(c.width), c.stride) << c.width;

  platform::offscreen::Reset(1366, 3);
  CMyScreenImage image;
  image.Capture();
  EXPECT_EQ(image.Stride(), 4100);
  // Pixel (0, y) starts each row at a multiple of the stride.
  for (int y = 0; y < 3; ++y) {
    // Rows run bottom up, so of these three y = 0 starts at byte 8200 and y = 2 at byte 0.
    const unsigned char* row = image.Bits() + (2 - y) * 4100;
    EXPECT_EQ(FromScreen(GetScreen().At(0, y)), PackColour(row[2], row[1], row[0]));
  }
}

TEST(ScreenImageTest, StartsEmpty) {
  platform::offscreen::Reset(8, 8);
  CMyScreenImage image;
  EXPECT_EQ(image.Bits(), nullptr);
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(image.Height(), 0);
  // With nothing captured Present still returns 1; the count below is what shows that the screen
  // got nothing.
  EXPECT_EQ(image.Present(), 1);
  EXPECT_EQ(platform::offscreen::PresentCount(), 0);
}

TEST(ScreenImageTest, PixelsAreBlueGreenRedBottomUp) {
  platform::offscreen::Reset(7, 5);
  CMyScreenImage image;
  ASSERT_EQ(image.Capture(), 1);
  EXPECT_EQ(image.Width(), 7);
  EXPECT_EQ(image.Height(), 5);
  const int stride = image.Stride();
  ASSERT_EQ(stride, 24);

  image.WritePixel(3, 1, PackColour(86, 52, 18) | 0xFF000000u);  // top byte ignored
  // Row 1 of five is the fourth row in memory, so its pixel 3 starts at byte 3 * 24 + 3 * 3 = 81.
  const unsigned char* pixel = image.Bits() + (5 - 1 - 1) * stride + 3 * 3;
  EXPECT_EQ(pixel[0], 18);
  EXPECT_EQ(pixel[1], 52);
  EXPECT_EQ(pixel[2], 86);
  EXPECT_EQ(image.ReadPixel(3, 1), PackColour(86, 52, 18));

  // The top-left corner lies in the last buffer row, (0, height - 1) at its start.
  image.WritePixel(0, 0, PackColour(1, 2, 3));
  image.WritePixel(0, 4, PackColour(4, 5, 6));
  const unsigned char* last = image.Bits() + 4 * stride;
  EXPECT_EQ(last[0], 3);
  EXPECT_EQ(last[2], 1);
  EXPECT_EQ(image.Bits()[0], 6);
  EXPECT_EQ(image.Bits()[2], 4);
}

TEST(ScreenImageTest, CaptureAndPresentCopyTheWholeScreen) {
  platform::offscreen::Reset(13, 9);
  const Screen original = GetScreen();
  CMyScreenImage image;
  image.Capture();
  ExpectImageShows(image, original, 13, 9);

  // The bottom-right corner, the last pixel a 13 by 9 transfer has to reach; 10, 20, 30 are 0x0A,
  // 0x14, 0x1E in the screen's word.
  image.WritePixel(12, 8, PackColour(10, 20, 30));
  EXPECT_EQ(image.Present(), 1);
  EXPECT_EQ(platform::offscreen::PresentCount(), 1);
  EXPECT_EQ(GetScreen().At(12, 8), 0x0A141Eu);
  EXPECT_EQ(GetScreen().At(11, 8), original.At(11, 8));
}

TEST(ScreenImageTest, ASecondCaptureRefillsTheSameBuffer) {
  platform::offscreen::Reset(9, 6);
  CMyScreenImage image;
  image.Capture();
  const unsigned char* first = image.Bits();
  const Screen changed = ScreenOf(9, 6, 0x5A5A5A);
  platform::offscreen::SetScreen(changed);
  image.Capture();
  EXPECT_EQ(image.Bits(), first);
  ExpectImageShows(image, changed, 9, 6);
}

// A capture the screen refuses (both transfers fail) keeps what the picture
// held, wherever it lived.
TEST(ScreenImageTest, ASecondCaptureThatFailsKeepsThePicture) {
  for (int surfaces = 0; surfaces <= 2; ++surfaces) {
    SCOPED_TRACE(std::to_string(surfaces) + " surfaces");
    platform::offscreen::Reset(9, 6);
    platform::offscreen::SetPresentSurfacesOffered(surfaces);
    CMyScreenImage image;
    image.Capture();
    // A mark that exists only in the picture: if the refused capture still copied the screen, this
    // pixel would be lost and the two lists would differ.
    image.WritePixel(2, 3, PackColour(1, 2, 3));
    std::vector<PackedColour> before;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 9; ++x) before.push_back(image.ReadPixel(x, y));
    }
    platform::offscreen::SetCapturesFail(true);
    // Capture returns 1 even here, so its return value does not tell a refused capture from a good
    // one.
    EXPECT_EQ(image.Capture(), 1);
    std::vector<PackedColour> after;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 9; ++x) after.push_back(image.ReadPixel(x, y));
    }
    EXPECT_EQ(after, before);
  }
}

// The buffer keeps the first capture's size; each transfer covers only the
// part that both the buffer and the screen have.
TEST(ScreenImageTest, ALargerDesktopLaterIsTouchedOnlyWhereTheBufferReaches) {
  platform::offscreen::Reset(10, 6);
  CMyScreenImage image;
  image.Capture();
  const Screen first = GetScreen();
  const Screen larger = ScreenOf(17, 11, 0x123456);
  platform::offscreen::SetScreen(larger);

  image.Present();
  // Width and Height follow the desktop as it is now, while PictureWidth and PictureHeight stay at
  // the size of the buffer made by the first capture.
  EXPECT_EQ(image.Width(), 17);
  EXPECT_EQ(image.Height(), 11);
  EXPECT_EQ(image.PictureWidth(), 10);
  EXPECT_EQ(image.PictureHeight(), 6);
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 17; ++x) {
      const uint32_t expected = (x < 10 && y < 6) ? first.At(x, y) : larger.At(x, y);
      ASSERT_EQ(GetScreen().At(x, y), expected) << x << "," << y;
    }
  }
  // Present has just painted the old picture over the top-left corner, so the larger screen is put
  // back; otherwise the capture would read its own pixels again and prove nothing.
  platform::offscreen::SetScreen(larger);
  image.Capture();
  ExpectImageShows(image, larger, 10, 6);
}

TEST(ScreenImageTest, ASmallerDesktopLaterLeavesTheRestOfTheBuffer) {
  platform::offscreen::Reset(10, 6);
  CMyScreenImage image;
  image.Capture();
  const Screen first = GetScreen();
  const Screen smaller = ScreenOf(4, 3, 0x654321);
  platform::offscreen::SetScreen(smaller);

  image.Capture();
  EXPECT_EQ(image.Width(), 4);
  EXPECT_EQ(image.Height(), 3);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) {
      const uint32_t expected = (x < 4 && y < 3) ? smaller.At(x, y) : first.At(x, y);
      ASSERT_EQ(image.ReadPixel(x, y), FromScreen(expected)) << x << "," << y;
    }
  }
  // The last pixel that both sizes share. Present has to clip the 10 by 6 buffer to the 4 by 3
  // screen and leave the screen's width alone.
  image.WritePixel(3, 2, PackColour(9, 9, 9));
  image.Present();
  EXPECT_EQ(GetScreen().width, 4);
  EXPECT_EQ(GetScreen().At(3, 2), 0x090909u);
}

}  // namespace
