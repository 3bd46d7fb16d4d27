// The GDI transfers on a real Windows screen: what Present draws, Capture
// and the system's own GetPixel read back, in the 24-bit bottom-up layout;
// a picture whose size differs from the screen's is moved only where both
// overlap, never past its buffer; and a part presented alone leaves the
// rest of the screen as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/PackedColour.h"
#include "effects/ScreenImage.h"
#include "platform/ScreenTransfer.h"

namespace {

constexpr unsigned char kUntouched = 0xA5;
constexpr size_t kGuardBytes = 64;

struct Rgb {
  unsigned char red, green, blue;
  bool operator==(const Rgb&) const = default;
};

Rgb PatternAt(int x, int y) {
  return {static_cast<unsigned char>(x * 7 + y), static_cast<unsigned char>(y * 5 + 3 * x),
          static_cast<unsigned char>(x ^ (2 * y))};
}

// A bottom-up 24-bit picture, followed by guard bytes that no transfer may touch.
struct Picture {
  Picture(int w, int h)
      : width(w),
        height(h),
        stride(platform::DibStride(w)),
        bytes(static_cast<size_t>(stride) * h + kGuardBytes, kUntouched) {}

  unsigned char* Pixel(int x, int y) {
    return bytes.data() + static_cast<size_t>(height - 1 - y) * stride + 3 * x;
  }
  Rgb At(int x, int y) {
    const unsigned char* pixel = Pixel(x, y);
    return {pixel[2], pixel[1], pixel[0]};
  }
  void Fill() {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb colour = PatternAt(x, y);
        unsigned char* pixel = Pixel(x, y);
        pixel[0] = colour.blue;
        pixel[1] = colour.green;
        pixel[2] = colour.red;
      }
    }
  }
  bool GuardIntact() const {
    for (size_t i = bytes.size() - kGuardBytes; i < bytes.size(); ++i) {
      if (bytes[i] != kUntouched) return false;
    }
    return true;
  }

  int width;
  int height;
  int stride;
  std::vector<unsigned char> bytes;
};

class GdiTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(screenWidth, 64);
    ASSERT_GT(screenHeight, 64);
    Picture pattern(screenWidth, screenHeight);
    pattern.Fill();
    platform::PresentScreen(pattern.bytes.data(), screenWidth, screenHeight);
    GdiFlush();
  }

  static Rgb ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  }

  int screenWidth = 0;
  int screenHeight = 0;
};

TEST_F(GdiTransferTest, PresentDrawsThePictureTopRowLast) {
  for (const POINT point : {POINT{0, 0}, POINT{1, 0}, POINT{0, 1}, POINT{313, 171},
                            POINT{screenWidth - 1, screenHeight - 1}}) {
    EXPECT_EQ(ScreenPixel(point.x, point.y), PatternAt(point.x, point.y))
        << "at " << point.x << "," << point.y;
  }
}

TEST_F(GdiTransferTest, CaptureReadsWhatPresentDrew) {
  Picture captured(screenWidth, screenHeight);
  platform::CaptureScreen(captured.bytes.data(), screenWidth, screenHeight);
  int mismatches = 0;
  for (int y = 0; y < screenHeight; ++y) {
    for (int x = 0; x < screenWidth; ++x) mismatches += !(captured.At(x, y) == PatternAt(x, y));
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(captured.GuardIntact());
}

// The desktop shrank below the picture: the part beyond the screen keeps
// its bytes, the buffer's end is not passed.
TEST_F(GdiTransferTest, CaptureIntoALargerPictureFillsOnlyTheScreenPart) {
  Picture captured(screenWidth + 13, screenHeight + 7);
  platform::CaptureScreen(captured.bytes.data(), captured.width, captured.height);
  EXPECT_EQ(captured.At(0, 0), PatternAt(0, 0));
  EXPECT_EQ(captured.At(screenWidth - 1, screenHeight - 1),
            PatternAt(screenWidth - 1, screenHeight - 1));
  EXPECT_EQ(captured.At(37, 101), PatternAt(37, 101));
  const Rgb untouched{kUntouched, kUntouched, kUntouched};
  EXPECT_EQ(captured.At(screenWidth, 0), untouched);
  EXPECT_EQ(captured.At(captured.width - 1, 5), untouched);
  EXPECT_EQ(captured.At(0, screenHeight), untouched);
  EXPECT_EQ(captured.At(captured.width - 1, captured.height - 1), untouched);
  EXPECT_TRUE(captured.GuardIntact());
}

// The desktop grew: an odd-width picture (rows padded) gets the screen's
// top-left part and not a byte more.
TEST_F(GdiTransferTest, CaptureIntoASmallerPictureStaysInItsBuffer) {
  Picture captured(screenWidth - 37, screenHeight - 11);
  ASSERT_NE(captured.stride, 3 * captured.width);
  platform::CaptureScreen(captured.bytes.data(), captured.width, captured.height);
  for (const POINT point :
       {POINT{0, 0}, POINT{captured.width - 1, 0}, POINT{0, captured.height - 1},
        POINT{captured.width - 1, captured.height - 1}, POINT{200, 99}}) {
    EXPECT_EQ(captured.At(point.x, point.y), PatternAt(point.x, point.y))
        << "at " << point.x << "," << point.y;
  }
  EXPECT_TRUE(captured.GuardIntact());
}

TEST_F(GdiTransferTest, PresentOfASmallerPictureLeavesTheRestOfTheScreen) {
  Picture small(screenWidth / 2 + 1, screenHeight / 3);
  std::fill(small.bytes.begin(), small.bytes.end() - kGuardBytes, 0x40);
  platform::PresentScreen(small.bytes.data(), small.width, small.height);
  GdiFlush();
  EXPECT_EQ(ScreenPixel(0, 0), (Rgb{0x40, 0x40, 0x40}));
  EXPECT_EQ(ScreenPixel(small.width - 1, small.height - 1), (Rgb{0x40, 0x40, 0x40}));
  EXPECT_EQ(ScreenPixel(small.width, 0), PatternAt(small.width, 0));
  EXPECT_EQ(ScreenPixel(0, small.height), PatternAt(0, small.height));
}

TEST_F(GdiTransferTest, PresentOfALargerPictureDropsWhatIsBeyondTheScreen) {
  Picture large(screenWidth + 5, screenHeight + 9);
  large.Fill();
  platform::PresentScreen(large.bytes.data(), large.width, large.height);
  GdiFlush();
  EXPECT_EQ(ScreenPixel(0, 0), PatternAt(0, 0));
  EXPECT_EQ(ScreenPixel(screenWidth - 1, screenHeight - 1),
            PatternAt(screenWidth - 1, screenHeight - 1));
}

// A part reaches the screen at its own place and nothing else does: the
// part is cut to the picture and to the screen, whichever edge it crosses.
TEST_F(GdiTransferTest, PresentOfAPartLeavesEveryOtherPixel) {
  const Rgb grey{0x40, 0x40, 0x40};
  Picture flat(screenWidth, screenHeight);
  std::fill(flat.bytes.begin(), flat.bytes.end() - kGuardBytes, 0x40);
  struct Case {
    platform::PicturePart part;
    POINT inside[2];   // pixels that must turn grey
    POINT outside[3];  // pixels that must keep the pattern
  };
  const int w = screenWidth;
  const int h = screenHeight;
  const Case cases[] = {
      {{100, 50, 152, 112}, {{100, 50}, {251, 161}}, {{99, 50}, {252, 161}, {100, 162}}},
      {{-10, -20, 30, 40}, {{0, 0}, {19, 19}}, {{20, 0}, {0, 20}, {21, 21}}},
      {{w - 8, h - 6, 50, 50},
       {{w - 8, h - 6}, {w - 1, h - 1}},
       {{w - 9, h - 1}, {w - 1, h - 7}, {0, 0}}},
      {{40, 40, 0, 10}, {{-1, -1}, {-1, -1}}, {{40, 40}, {39, 41}, {41, 49}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.part.x) + "," + std::to_string(c.part.y) + " " +
                 std::to_string(c.part.width) + "x" + std::to_string(c.part.height));
    Picture pattern(w, h);
    pattern.Fill();
    platform::PresentScreen(pattern.bytes.data(), w, h);
    platform::PresentScreenPart(flat.bytes.data(), w, h, c.part);
    GdiFlush();
    for (const POINT point : c.inside) {
      if (point.x < 0) continue;  // an empty part has no pixel inside
      EXPECT_EQ(ScreenPixel(point.x, point.y), grey) << point.x << "," << point.y;
    }
    for (const POINT point : c.outside) {
      EXPECT_EQ(ScreenPixel(point.x, point.y), PatternAt(point.x, point.y))
          << point.x << "," << point.y;
    }
  }
  EXPECT_TRUE(flat.GuardIntact());
}

// The saver's own picture over these transfers: the desktop's size, pixels
// addressed from the top, and a written pixel reaching the screen.
TEST_F(GdiTransferTest, ScreenImageHoldsTheDesktopAndPresentsItsChanges) {
  CMyScreenImage image;
  ASSERT_EQ(image.Capture(), 1);
  EXPECT_EQ(image.Width(), screenWidth);
  EXPECT_EQ(image.Height(), screenHeight);
  for (const POINT point : {POINT{0, 0}, POINT{17, 3}, POINT{screenWidth - 1, screenHeight - 1}}) {
    const Rgb expected = PatternAt(point.x, point.y);
    EXPECT_EQ(image.ReadPixel(point.x, point.y),
              PackColour(expected.red, expected.green, expected.blue))
        << "at " << point.x << "," << point.y;
  }
  image.WritePixel(5, 7, PackColour(86, 52, 18));
  ASSERT_EQ(image.Present(), 1);
  GdiFlush();
  EXPECT_EQ(ScreenPixel(5, 7), (Rgb{86, 52, 18}));
  EXPECT_EQ(ScreenPixel(6, 7), PatternAt(6, 7));
}

// One monitor: the picture stands at the virtual screen's corner, (0, 0).
// Limited to a part (a preview's host), a present shows the changes there
// and leaves those elsewhere off the screen.
TEST_F(GdiTransferTest, ScreenImageLimitedToAPartPresentsOnlyThere) {
  CMyScreenImage image;
  ASSERT_EQ(image.Capture(), 1);
  EXPECT_EQ(image.PictureX(), GetSystemMetrics(SM_XVIRTUALSCREEN));
  EXPECT_EQ(image.PictureY(), GetSystemMetrics(SM_YVIRTUALSCREEN));
  image.PresentOnly(100, 200, 152, 112);
  image.WritePixel(100, 200, PackColour(86, 52, 18));
  image.WritePixel(251, 311, PackColour(86, 52, 18));
  image.WritePixel(99, 200, PackColour(86, 52, 18));
  image.WritePixel(252, 311, PackColour(86, 52, 18));
  ASSERT_EQ(image.Present(), 1);
  GdiFlush();
  EXPECT_EQ(ScreenPixel(100, 200), (Rgb{86, 52, 18}));
  EXPECT_EQ(ScreenPixel(251, 311), (Rgb{86, 52, 18}));
  EXPECT_EQ(ScreenPixel(99, 200), PatternAt(99, 200));
  EXPECT_EQ(ScreenPixel(252, 311), PatternAt(252, 311));
}

}  // namespace
