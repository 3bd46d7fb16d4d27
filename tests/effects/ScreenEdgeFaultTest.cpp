// Screens and regions at their edges: screens of one and two pixels, preview
// hosts one pixel wide, partly or wholly off the screen or far outside the
// 16-bit range, a host that goes away during the preview, and a desktop that
// changes size while the saver runs. Every run must end as the rules say and
// touch nothing outside the picture (the sanitizer build checks each access)
// and nothing outside the area it works in.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "effects/PreviewThumbnail.h"
#include "tests/FaultRun.h"

namespace {

using fault_run::Outcome;
using platform::offscreen::GetScreen;
using platform::offscreen::PatternPixel;
using platform::offscreen::Screen;

std::string Describe(const RECT& r) {
  std::ostringstream text;
  text << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
  return text.str();
}

// Pixels outside [left, right] x [top, bottom] (inclusive, in 64 bits) that
// are no longer the pattern.
int ChangedOutside(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const Screen& screen = GetScreen();
  int changed = 0;
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      if (!inside && screen.At(x, y) != PatternPixel(x, y)) ++changed;
    }
  }
  return changed;
}

Settings StepsOf(int effect, int full, int cycles) {
  Settings settings;
  settings.numEffect = effect;
  settings.isFull = full;
  settings.nbCycles = cycles;
  return settings;
}

TEST(ScreenEdgeFault, TinyScreensRunEveryEffectAndBrush) {
  const int sizes[][2] = {{1, 1}, {2, 2}, {1, 7}, {7, 1}, {2, 3}};
  for (const auto& size : sizes) {
    for (int effect = 0; effect < 8; ++effect) {
      for (int full : {0, 1}) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " effect " +
                     std::to_string(effect) + " full " + std::to_string(full));
        for (SaverMode mode : {kModeFullScreenAnnounced, kModeDebug}) {
          fault_run::Start(size[0], size[1], StepsOf(effect, full, 400));
          const Outcome outcome = fault_run::Run(mode, nullptr, 4);
          EXPECT_TRUE(outcome.created);
          EXPECT_TRUE(outcome.StoppedByTest());
          EXPECT_EQ(outcome.frames, 4);
        }
        // A region without a width or height has no positions: one pixel
        // wide or high, nothing changes.
        if (size[0] == 1 || size[1] == 1) {
          EXPECT_EQ(fault_run::ChangedPixels(), 0);
        }
      }
    }
  }
}

TEST(ScreenEdgeFault, TheTwoPixelScreenEndsOnTheMouse) {
  Settings settings = StepsOf(3, 1, 200);
  settings.threshold = 0;
  fault_run::Start(2, 2, settings);
  platform::offscreen::MovePointer(0, 0);
  const Outcome outcome = fault_run::Run(kModeFullScreenAnnounced, [](int frame) {
    if (frame == 2) platform::offscreen::MovePointer(1, 1);
  });
  EXPECT_FALSE(outcome.StoppedByTest());
  EXPECT_EQ(outcome.frames, 3);
}

TEST(ScreenEdgeFault, PreviewHostsAtTheEdgesMeltOnlyTheirOwnPlace) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 48;
  const RECT hosts[] = {
      {10, 10, 11, 40},      // one pixel wide
      {10, 10, 40, 11},      // one pixel high
      {10, 10, 10, 10},      // empty
      {10, 10, 12, 12},      // two by two
      {-20, 10, 20, 30},     // over the left edge
      {50, 10, 90, 30},      // over the right edge
      {10, -20, 30, 20},     // over the top
      {10, 40, 30, 70},      // over the bottom
      {-10, -10, 80, 60},    // larger than the screen
      {100, 100, 150, 150},  // wholly off, right and below
      {-50, -50, -10, -10},  // wholly off, left and above
      {40, 40, 20, 20},      // given the other way round
      {-40000, -30000, 40000, 30000},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      {INT32_MAX - 5, INT32_MAX - 5, INT32_MAX, INT32_MAX},
      {INT32_MIN, INT32_MIN, INT32_MIN + 40, INT32_MIN + 30},
  };
  for (const RECT& host : hosts) {
    SCOPED_TRACE("host " + Describe(host));
    fault_run::Start(kWidth, kHeight, StepsOf(5, 1, 300));
    const Outcome outcome = fault_run::Preview(host);
    ASSERT_TRUE(outcome.created);
    EXPECT_EQ(outcome.frames, 50);
    // The steps reach one pixel before the region (the loop has reduced
    // it by one), the thumbnail one column and row past it.
    const DrawRegion& r = g_drawRegion;
    EXPECT_EQ(ChangedOutside(int64_t{r.x0} - 1, int64_t{r.y0} - 1, int64_t{r.x0} + r.width + 1,
                             int64_t{r.y0} + r.height + 1),
              0);
  }
}

TEST(ScreenEdgeFault, AHostThatGoesAwayDuringThePreviewEndsItNormally) {
  fault_run::Start(64, 48, StepsOf(1, 0, 300));
  const Outcome outcome = fault_run::Preview({5, 5, 40, 30}, [](int frame) {
    if (frame == 5) platform::offscreen::RemoveForeignWindow(4711);
  });
  ASSERT_TRUE(outcome.created);
  EXPECT_EQ(outcome.frames, 50);
  EXPECT_EQ(ChangedOutside(4, 4, 40, 30), 0);
}

// A desktop of another size, in the pattern.
Screen PatternScreen(int width, int height) {
  Screen screen;
  screen.width = width;
  screen.height = height;
  screen.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      screen.pixels[static_cast<size_t>(y) * width + x] = PatternPixel(x, y);
  }
  return screen;
}

TEST(ScreenEdgeFault, ADesktopThatChangesSizeDuringARunIsDrawnWithinBoth) {
  const int sizes[][2] = {{32, 24}, {128, 96}, {0, 0}, {1, 1}, {64, 200}, {300, 2}, {64, 48}};
  for (SaverMode mode : {kModeFullScreenAnnounced, kModePreview}) {
    SCOPED_TRACE(mode == kModePreview ? "preview" : "full screen");
    fault_run::Start(64, 48, StepsOf(0, 1, 2000));
    bool picturesFit = true;
    auto resize = [&](int frame) {
      // What the last frame drew covered the buffer's size and no more.
      const Screen& now = GetScreen();
      for (int y = 0; y < now.height; ++y) {
        for (int x = 0; x < now.width; ++x) {
          if ((x >= 64 || y >= 48) && now.At(x, y) != PatternPixel(x, y)) picturesFit = false;
        }
      }
      if (frame % 3 == 0 && frame / 3 <= 7) {
        const auto& size = sizes[frame / 3 - 1];
        platform::offscreen::SetScreen(PatternScreen(size[0], size[1]));
      }
    };
    const Outcome outcome = mode == kModePreview ? fault_run::Preview({8, 8, 56, 40}, resize)
                                                 : fault_run::Run(mode, resize, 24);
    ASSERT_TRUE(outcome.created);
    EXPECT_EQ(outcome.frames, mode == kModePreview ? 50 : 24);
    EXPECT_TRUE(picturesFit) << "a frame reached beyond the first desktop's size";
  }
}

// The thumbnail's loops as the rules give them, with writes outside the
// picture dropped; for comparison with the drawn one.
std::vector<uint32_t> ReferenceThumbnail(const Screen& screen, int32_t x0, int32_t y0, int32_t w,
                                         int32_t h) {
  std::vector<uint32_t> pixels = screen.pixels;
  const float stepX = static_cast<float>(static_cast<double>(screen.width) / w);
  const float stepY = static_cast<float>(static_cast<double>(screen.height) / h);
  const float sw = static_cast<float>(screen.width);
  const float sh = static_cast<float>(screen.height);
  int64_t ty = y0;
  float sy = 0.0f;
  double sumY = 0.0;
  do {
    int64_t tx = x0;
    float sx = 0.0f;
    double sumX = 0.0;
    do {
      if (tx >= 0 && tx < screen.width && ty >= 0 && ty < screen.height) {
        pixels[static_cast<size_t>(ty) * screen.width + tx] =
            pixels[static_cast<size_t>(static_cast<int>(sy)) * screen.width + static_cast<int>(sx)];
      }
      ++tx;
      sumX = static_cast<double>(sx) + stepX;
      sx = static_cast<float>(sumX);
    } while (sumX < sw);
    ++ty;
    sumY = static_cast<double>(sy) + stepY;
    sy = static_cast<float>(sumY);
  } while (sumY < sh);
  return pixels;
}

TEST(ScreenEdgeFault, AThumbnailMostlyOffTheScreenIsDrawnExactlyAndEnds) {
  const struct {
    int32_t x0, y0, w, h;
  } rects[] = {{-2000, -1500, 4000, 3000}, {-7, -900, 30, 1000}, {60, -3, 9000, 20}};
  for (const auto& r : rects) {
    SCOPED_TRACE(std::to_string(r.x0) + "," + std::to_string(r.y0) + " " + std::to_string(r.w) +
                 "x" + std::to_string(r.h));
    platform::offscreen::Reset(64, 48);
    const std::vector<uint32_t> expected = ReferenceThumbnail(GetScreen(), r.x0, r.y0, r.w, r.h);
    DrawPreviewThumbnail(r.x0, r.y0, r.w, r.h);
    EXPECT_EQ(GetScreen().pixels, expected);
  }
  // So far off and so wide that the single-precision position stops moving
  // long before the screen: the loops as given would never end. They end
  // there, and nothing is drawn outside the rectangle.
  platform::offscreen::Reset(64, 48);
  DrawPreviewThumbnail(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(platform::offscreen::PresentCount(), 1);
  EXPECT_EQ(fault_run::ChangedPixels(), 0);
}

}  // namespace
