// The picture while the platform lends it surfaces in the screen's format
// (as the x11 backend does over shared memory): every frame must show what
// the buffer alone would show, through one surface or two, with the changes
// logged or too many to log, with a screen that changes size, and with a
// second picture about.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "effects/EffectSteps.h"
#include "effects/PackedColour.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"
#include "platform/offscreen/Offscreen.h"

namespace {

using platform::offscreen::GetScreen;
using platform::offscreen::PatternPixel;
using platform::offscreen::Screen;

constexpr int kWidth = 41;
constexpr int kHeight = 29;
// Surface rows as wide as the picture, and wider (a screen grown since).
constexpr int kPitchPaddings[] = {0, 13};

// What a frame does to the picture before it is presented.
using Frame = std::function<void(int frame, CMyScreenImage& image)>;

// The screen after each of `frames` presents, through surfaces whose rows
// are `padding` words wider than the picture.
// With `low`, surface 0 lies at the bottom of the address space.
std::vector<Screen> ScreensOf(int surfaces, int padding, int frames, const Frame& frame,
                              bool low = false) {
  platform::offscreen::Reset(kWidth, kHeight);
  platform::offscreen::SetPresentSurfacesOffered(surfaces);
  platform::offscreen::SetSurfacePitchPadding(padding);
  platform::offscreen::SetSurfacesLowInMemory(low);
  effects::ResetRand();
  CMyScreenImage image;
  image.Capture();
  std::vector<Screen> screens;
  for (int number = 0; number < frames; ++number) {
    frame(number, image);
    image.Present();
    screens.push_back(GetScreen());
  }
  return screens;
}

void ExpectSameScreens(const std::vector<Screen>& screens, const std::vector<Screen>& expected) {
  ASSERT_EQ(screens.size(), expected.size());
  for (size_t i = 0; i < screens.size(); ++i) {
    EXPECT_EQ(screens[i].width, expected[i].width) << "frame " << i;
    EXPECT_EQ(screens[i].pixels, expected[i].pixels) << "frame " << i;
  }
}

void ExpectSameThroughSurfaces(int frames, const Frame& frame) {
  const std::vector<Screen> expected = ScreensOf(0, 0, frames, frame);
  for (int surfaces = 1; surfaces <= 2; ++surfaces) {
    for (int padding : kPitchPaddings) {
      SCOPED_TRACE(std::to_string(surfaces) + " surfaces, rows " + std::to_string(padding) +
                   " words wider");
      ExpectSameScreens(ScreensOf(surfaces, padding, frames, frame), expected);
    }
  }
}

Screen PatternScreen(int width, int height, uint32_t salt) {
  Screen screen;
  screen.width = width;
  screen.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) screen.pixels.push_back((PatternPixel(x, y) ^ salt) & 0xFFFFFF);
  }
  return screen;
}

TEST(PresentSurfaceTest, StepsAndSingleWritesShowAsThroughTheBuffer) {
  ExpectSameThroughSurfaces(12, [](int frame, CMyScreenImage& image) {
    Settings settings;
    settings.numEffect = frame % 8;
    settings.isFull = frame % 3 == 0;
    RunEffectSteps(image, DrawRegion{0, 0, kWidth - 1, kHeight - 1, false}, settings, 700);
    // Writes of their own between the steps' (the thumbnail writes so).
    for (int i = 0; i < 40; ++i) {
      const int x = (frame * 7 + i * 13) % kWidth;
      const int y = (frame * 5 + i * 3) % kHeight;
      image.WritePixel(x, y, image.ReadPixel((x + 1) % kWidth, y) ^ 0x0F0F0Fu);
    }
  });
}

TEST(PresentSurfaceTest, ChangesInTheFirstAndLastRowsAreReplayedExactly) {
  // Their replay looks ahead to the rows beyond the surface's ends.
  const Frame edges = [](int frame, CMyScreenImage& image) {
    for (int x = 0; x < kWidth; x += 1 + frame % 3) {
      image.WritePixel(x, 0, PackColour(x * 5, frame * 30, 7));
      image.WritePixel(kWidth - 1 - x, kHeight - 1, PackColour(frame * 20, x * 3, 99));
    }
    Settings settings;
    settings.numEffect = frame;
    settings.isFull = 1;
    RunEffectSteps(image, DrawRegion{0, 0, kWidth - 1, 2, false}, settings, 150);
    RunEffectSteps(image, DrawRegion{0, kHeight - 3, kWidth - 1, 2, false}, settings, 150);
  };
  ExpectSameThroughSurfaces(6, edges);
  // Surface 0 at the lowest address with rows of 64 KiB: an address formed
  // by pointer arithmetic a row above it wraps around, which the sanitized
  // build reports.
  if (!platform::offscreen::SetSurfacesLowInMemory(true)) {
    GTEST_SKIP() << "no memory to be had at the lowest address here";
  }
  ExpectSameScreens(ScreensOf(2, 16400, 6, edges, true), ScreensOf(0, 0, 6, edges));
}

TEST(PresentSurfaceTest, AFrameOfMoreChangesThanTheLogHoldsIsCopiedWhole) {
  ExpectSameThroughSurfaces(6, [](int frame, CMyScreenImage& image) {
    // Half the pixels, on alternate frames: far beyond the log, and the
    // other half keeps what the frames before left.
    if (frame % 2 == 0) {
      for (int y = 0; y < kHeight; ++y) {
        for (int x = (y + frame / 2) % 2; x < kWidth; x += 2) {
          image.WritePixel(x, y, PackColour(x * 6, y * 8, frame * 40));
        }
      }
    }
    Settings settings;
    settings.isFull = 1;
    RunEffectSteps(image, DrawRegion{0, 0, kWidth - 1, kHeight - 1, false}, settings, 200);
  });
}

TEST(PresentSurfaceTest, AScreenThatChangesSizeIsDrawnWithinBoth) {
  ExpectSameThroughSurfaces(10, [](int frame, CMyScreenImage& image) {
    const int sizes[][2] = {{kWidth, kHeight}, {20, 15}, {60, 40}, {kWidth, kHeight}, {1, 1}};
    if (frame % 2 == 1) {
      const auto& size = sizes[(frame / 2) % 5];
      platform::offscreen::SetScreen(PatternScreen(size[0], size[1], 0x5A5A5Au));
    }
    if (frame == 6) image.Capture();
    Settings settings;
    settings.numEffect = 5;
    RunEffectSteps(image, DrawRegion{0, 0, kWidth - 1, kHeight - 1, false}, settings, 900);
  });
}

TEST(PresentSurfaceTest, ACapturedSurfaceKeepsTheScreensColoursExactly) {
  platform::offscreen::Reset(kWidth, kHeight);
  const Screen original = GetScreen();
  CMyScreenImage image;
  image.Capture();
  // The offscreen surface comes with its unused bits set, as a server's may.
  ASSERT_EQ(platform::offscreen::PresentSurfacesLent(), 2);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t rgb = original.At(x, y);
      ASSERT_EQ(image.ReadPixel(x, y), PackColour(rgb >> 16, rgb >> 8, rgb)) << x << "," << y;
      const unsigned char* pixel =
          image.Bits() + static_cast<size_t>(kHeight - 1 - y) * image.Stride() + 3 * x;
      ASSERT_EQ(pixel[0] | pixel[1] << 8 | pixel[2] << 16, static_cast<int>(rgb)) << x << "," << y;
    }
  }
  image.Present();
  EXPECT_EQ(GetScreen().pixels, original.pixels);
}

TEST(PresentSurfaceTest, ASecondPictureWorksOnItsBufferAndBothAreGivenBack) {
  platform::offscreen::Reset(kWidth, kHeight);
  {
    CMyScreenImage first;
    first.Capture();
    EXPECT_EQ(platform::offscreen::PresentSurfacesLent(), 2);
    {
      CMyScreenImage second;
      second.Capture();
      second.WritePixel(3, 4, PackColour(1, 2, 3));
      second.Present();
      EXPECT_EQ(GetScreen().At(3, 4), 0x010203u);
      EXPECT_EQ(GetScreen().At(4, 4), PatternPixel(4, 4));
    }
    first.WritePixel(5, 6, PackColour(7, 8, 9));
    first.Present();
    EXPECT_EQ(GetScreen().At(5, 6), 0x070809u);
    EXPECT_EQ(GetScreen().At(3, 4), PatternPixel(3, 4));
    EXPECT_EQ(platform::offscreen::PresentSurfacesLent(), 2);
  }
  EXPECT_EQ(platform::offscreen::PresentSurfacesLent(), 0);
}

}  // namespace

namespace {

// A picture told to keep to one surface takes one of the two offered, and
// shows what the buffer alone would.
TEST(PresentSurfaceTest, APictureKeptToOneSurfaceBorrowsOne) {
  const Frame steps = [](int frame, CMyScreenImage& image) {
    Settings settings;
    settings.numEffect = frame % 8;
    RunEffectSteps(image, DrawRegion{0, 0, kWidth - 1, kHeight - 1, false}, settings, 500);
  };
  const std::vector<Screen> expected = ScreensOf(0, 0, 6, steps);
  platform::offscreen::Reset(kWidth, kHeight);
  effects::ResetRand();
  std::vector<Screen> screens;
  {
    CMyScreenImage image;
    image.KeepOneSurface();
    image.Capture();
    EXPECT_EQ(platform::offscreen::PresentSurfacesLent(), 1);
    for (int number = 0; number < 6; ++number) {
      steps(number, image);
      image.Present();
      EXPECT_EQ(platform::offscreen::PresentSurfacesLent(), 1);
      screens.push_back(GetScreen());
    }
  }
  EXPECT_EQ(platform::offscreen::PresentSurfacesLent(), 0);
  ExpectSameScreens(screens, expected);
}

}  // namespace
