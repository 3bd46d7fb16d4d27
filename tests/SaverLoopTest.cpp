// The frame loop: what each frame presents, and what ends it.
#include <gtest/gtest.h>

#include "SaverRunFixture.h"

namespace {

using SaverLoopTest = SaverRun;

// Stops at the first pixel that differs from what Reset painted.
bool ScreenIsThePattern() {
  const platform::offscreen::Screen& screen = platform::offscreen::GetScreen();
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      if (screen.At(x, y) != platform::offscreen::PatternPixel(x, y)) return false;
    }
  }
  return true;
}

TEST_F(SaverLoopTest, NoStepsPresentTheDesktopUnchangedFrameAfterFrame) {
  g_settings.nbCycles = 0;
  OpenFullScreenWindow(10, 10);
  bool unchangedEveryFrame = true;
  // The flag latches: one changed frame keeps it false even if a later frame restores the pattern.
  const Outcome outcome =
      RunFrames([&](int) { unchangedEveryFrame = unchangedEveryFrame && ScreenIsThePattern(); });
  EXPECT_TRUE(outcome.stoppedByTest);
  EXPECT_TRUE(unchangedEveryFrame);
}

TEST_F(SaverLoopTest, NegativeStepCountRunsNoSteps) {
  g_settings.nbCycles = -5;
  OpenFullScreenWindow(10, 10);
  RunFrames();
  EXPECT_TRUE(ScreenIsThePattern());
}

TEST_F(SaverLoopTest, StepsChangeThePictureInTheFirstFrame) {
  OpenFullScreenWindow(10, 10);
  bool changedAfterFirst = false;
  RunFrames([&](int frame) {
    if (frame == 1) changedAfterFirst = !ScreenIsThePattern();
  });
  EXPECT_TRUE(changedAfterFirst);
}

TEST_F(SaverLoopTest, StepCountIsReadEachFrame) {
  g_settings.nbCycles = 0;
  OpenFullScreenWindow(10, 10);
  bool unchangedBefore = false;
  bool changedAfter = false;
  RunFrames([&](int frame) {
    // The hook acts after frame 3 is presented, so the new count can first show in frame 4.
    if (frame == 3) {
      unchangedBefore = ScreenIsThePattern();
      g_settings.nbCycles = 100;
    }
    if (frame == 4) changedAfter = !ScreenIsThePattern();
  });
  EXPECT_TRUE(unchangedBefore);
  EXPECT_TRUE(changedAfter);
}

TEST_F(SaverLoopTest, QuitMessageDoesNotEndTheLoop) {
  OpenFullScreenWindow(10, 10);
  // The quit is posted at frame 2, yet the run has to reach the give-up limit of 40 and end by the
  // test's own WM_DESTROY.
  const Outcome outcome = RunFrames([](int frame) {
    if (frame == 2) PostQuitMessage(7);
  });
  EXPECT_TRUE(outcome.stoppedByTest);
  EXPECT_EQ(outcome.frames, kGiveUpFrames);
}

TEST_F(SaverLoopTest, ReturnsTheLastMessagesParameter) {
  OpenFullScreenWindow(10, 10);
  EXPECT_EQ(RunFrames().result, kStoppedByTest);

  // A second run in one test needs a fresh screen, queue and cursor record, and frame numbers that
  // start at 1 again.
  SetUp();
  OpenFullScreenWindow(10, 10);
  const Outcome endedByMouse = RunFrames([](int frame) {
    if (frame == 1) platform::offscreen::MovePointer(100, 100);
  });
  EXPECT_FALSE(endedByMouse.stoppedByTest);
  // A run ended by the mouse gives 0, which cannot be mistaken for kStoppedByTest.
  EXPECT_EQ(endedByMouse.result, 0u);
}

TEST_F(SaverLoopTest, RegionIsReducedByOneOnceBeforeTheFirstFrame) {
  OpenFullScreenWindow(10, 10);
  int widthInFirstFrame = 0;
  RunFrames([&](int frame) {
    if (frame == 1) widthInFirstFrame = g_drawRegion.width;
  });
  // 160 becomes 159 by the first frame and is still 159 after the last; a reduction in each of the
  // 40 frames would have left 120.
  EXPECT_EQ(widthInFirstFrame, kWidth - 1);
  EXPECT_EQ(g_drawRegion.width, kWidth - 1);
  EXPECT_EQ(g_drawRegion.height, kHeight - 1);
}

TEST_F(SaverLoopTest, PreviewRunsExactlyFiftyFrames) {
  g_drawRegion = {20, 30, 60, 40, true};
  // The limit of 1000 lies far above 50, so the loop's own end comes first.
  const Outcome outcome = RunFrames(nullptr, 1000);
  EXPECT_EQ(outcome.frames, 50);
  EXPECT_FALSE(outcome.stoppedByTest);
  // Only the region, reduced by one, is ever touched.
  const platform::offscreen::Screen& screen = platform::offscreen::GetScreen();
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      // Allowed are x from 19 to 79 and y from 29 to 69: the region's far edges stay at 79 and 69,
      // and one column and one row before its origin (20, 30) are included.
      const bool inside = x >= 19 && x <= 20 + 59 && y >= 29 && y <= 30 + 39;
      if (inside) continue;
      ASSERT_EQ(screen.At(x, y), platform::offscreen::PatternPixel(x, y)) << x << "," << y;
    }
  }
}

}  // namespace
