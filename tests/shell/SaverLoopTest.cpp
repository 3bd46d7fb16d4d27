// The frame loop: what each frame presents, and what ends it.
#include <gtest/gtest.h>

#include <vector>

#include "tests/SaverRunFixture.h"
#include "effects/EffectSteps.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"

namespace {

using SaverLoopTest = SaverRun;

// One differing pixel is enough for false, so the tests use this to tell whether any step has
// altered the picture.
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
  // The flag is and-ed with its old value, so one changed frame keeps it false even if a later
  // frame matched again.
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

// The hook runs after a present, so the count raised after frame 3 can first show in frame 4. A
// loop that read the count once at its start would fail here.
TEST_F(SaverLoopTest, StepCountIsReadEachFrame) {
  g_settings.nbCycles = 0;
  OpenFullScreenWindow(10, 10);
  bool unchangedBefore = false;
  bool changedAfter = false;
  RunFrames([&](int frame) {
    if (frame == 3) {
      unchangedBefore = ScreenIsThePattern();
      g_settings.nbCycles = 100;
    }
    if (frame == 4) changedAfter = !ScreenIsThePattern();
  });
  EXPECT_TRUE(unchangedBefore);
  EXPECT_TRUE(changedAfter);
}

// The quit message is posted after frame 2, yet the run must go on to kGiveUpFrames, where the
// test stops it.
TEST_F(SaverLoopTest, QuitMessageDoesNotEndTheLoop) {
  OpenFullScreenWindow(10, 10);
  const Outcome outcome = RunFrames([](int frame) {
    if (frame == 2) PostQuitMessage(7);
  });
  EXPECT_TRUE(outcome.stoppedByTest);
  EXPECT_EQ(outcome.frames, kGiveUpFrames);
}

TEST_F(SaverLoopTest, ReturnsTheLastMessagesParameter) {
  OpenFullScreenWindow(10, 10);
  EXPECT_EQ(RunFrames().result, kStoppedByTest);

  // The second run needs the fixture's starting state, not what the first run left behind.
  SetUp();
  OpenFullScreenWindow(10, 10);
  const Outcome endedByMouse = RunFrames([](int frame) {
    if (frame == 1) platform::offscreen::MovePointer(100, 100);
  });
  EXPECT_FALSE(endedByMouse.stoppedByTest);
  EXPECT_EQ(endedByMouse.result, 0u);
}

// Both the width seen in frame 1 and the one left at the end are kWidth - 1; a reduction in each
// frame would make the last one smaller.
TEST_F(SaverLoopTest, RegionIsReducedByOneOnceBeforeTheFirstFrame) {
  OpenFullScreenWindow(10, 10);
  int widthInFirstFrame = 0;
  RunFrames([&](int frame) {
    if (frame == 1) widthInFirstFrame = g_drawRegion.width;
  });
  EXPECT_EQ(widthInFirstFrame, kWidth - 1);
  EXPECT_EQ(g_drawRegion.width, kWidth - 1);
  EXPECT_EQ(g_drawRegion.height, kHeight - 1);
}

TEST_F(SaverLoopTest, PreviewRunsExactlyFiftyFrames) {
  g_drawRegion = {20, 30, 60, 40, true};
  // The limit of 1000 lies far above 50, so a preview that failed to stop by itself would show in
  // the frame count.
  const Outcome outcome = RunFrames(nullptr, 1000);
  EXPECT_EQ(outcome.frames, 50);
  EXPECT_FALSE(outcome.stoppedByTest);
  // Only the region, reduced by one, is ever touched.
  const platform::offscreen::Screen& screen = platform::offscreen::GetScreen();
  for (int y = 0; y < screen.height; ++y) {
    for (int x = 0; x < screen.width; ++x) {
      // The 60 by 40 region becomes 59 by 39. The pixels allowed to change run from one left of
      // and above its corner to x = 79 and y = 69.
      const bool inside = x >= 19 && x <= 20 + 59 && y >= 29 && y <= 30 + 39;
      if (inside) continue;
      ASSERT_EQ(screen.At(x, y), platform::offscreen::PatternPixel(x, y)) << x << "," << y;
    }
  }
}

// The loop looks at the queue every 65536 steps.
constexpr int32_t kBlock = 1 << 16;

TEST_F(SaverLoopTest, FramesOfManyBlocksPresentWhatOneBatchOfStepsLeaves) {
  // Blocks that do not divide the frame, on both brushes.
  for (const int isFull : {0, 1}) {
    SCOPED_TRACE(isFull);
    SetUp();
    // 138073 steps: two full blocks and a rest of 7001.
    g_settings.nbCycles = 2 * kBlock + 7001;
    g_settings.isFull = isFull;
    OpenFullScreenWindow(10, 10);
    // Both runs must draw the same random sequence. It is reset once before each run and not
    // between frames, so later frames continue it.
    effects::ResetRand();
    std::vector<std::vector<uint32_t>> looped;
    RunFrames([&](int frame) {
      looped.push_back(platform::offscreen::GetScreen().pixels);
      if (frame == 3) PostMessageA(nullptr, WM_DESTROY, 0, 0);
    });
    ASSERT_EQ(looped.size(), 3u);

    // The screen has to be put back before Capture, or the comparison would start from the loop's
    // last frame.
    platform::offscreen::Reset(kWidth, kHeight);
    effects::ResetRand();
    CMyScreenImage image;
    image.Capture();
    // RunEffectSteps is called directly here, so the region is given already reduced by one, as
    // the loop would have made it.
    DrawRegion region{0, 0, kWidth - 1, kHeight - 1, false};
    for (size_t frame = 0; frame < looped.size(); ++frame) {
      // The same image is carried from frame to frame, so each batch builds on the steps before
      // it.
      RunEffectSteps(image, region, g_settings, g_settings.nbCycles);
      image.Present();
      EXPECT_EQ(platform::offscreen::GetScreen().pixels, looped[frame]) << "frame " << frame + 1;
    }
  }
}

TEST_F(SaverLoopTest, TheRunsEndDropsTheFrameItOvertakes) {
  // After frame 1 a key waits ahead of a mouse move: frame 2 handles the
  // key, then sees the move between its blocks. A frame of one block is
  // never looked into and still presents.
  const struct {
    int32_t nbCycles;
    // The pointer starts at x = 10, so 100 is a move of 90 pixels and 15 a move of 5.
    int moveToX;
    int presents;
    bool stoppedByTest;
  } cases[] = {
      {3 * kBlock, 100, 1, false},            // past the threshold: frames 2 and 3 dropped
      {3 * kBlock, 15, kGiveUpFrames, true},  // within it: nothing ends
      {kBlock, 100, 3, false},                // one block: as before, two more frames
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nbCycles);
    SCOPED_TRACE(c.moveToX);
    SetUp();
    g_settings.nbCycles = c.nbCycles;
    OpenFullScreenWindow(10, 10);
    std::vector<uint32_t> afterFirst;
    const Outcome outcome = RunFrames([&](int frame) {
      if (frame != 1) return;
      afterFirst = platform::offscreen::GetScreen().pixels;
      // The key has to be queued first: it is the message frame 2 handles at its start, which
      // leaves the move waiting when the blocks run.
      platform::offscreen::PressKey('A');
      platform::offscreen::MovePointer(c.moveToX, 10);
    });
    EXPECT_EQ(outcome.frames, c.presents);
    EXPECT_EQ(outcome.stoppedByTest, c.stoppedByTest);
    // With a single present, the screen must still show frame 1, with nothing of the dropped frame
    // on it.
    if (c.presents == 1) {
      EXPECT_EQ(platform::offscreen::GetScreen().pixels, afterFirst);
    }
  }
}

TEST_F(SaverLoopTest, PreviewOfLongFramesStillRunsFiftyFrames) {
  // The mouse never ends a preview, however long its frames.
  OpenFullScreenWindow(10, 10);
  // Set after the window is opened, because opening it makes the region the whole screen with
  // preview off.
  g_drawRegion = {20, 30, 60, 40, true};
  // Three blocks, the last of a single step, so the queue is looked at within each frame.
  g_settings.nbCycles = 2 * kBlock + 1;
  const Outcome outcome = RunFrames(
      [](int frame) {
        if (frame == 1) platform::offscreen::MovePointer(150, 110);
      },
      1000);
  EXPECT_EQ(outcome.frames, 50);
}

}  // namespace
