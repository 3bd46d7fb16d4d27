// VITRASCOPE_TEST_FRAMES: the picture held once that many frames have been
// presented, messages still handled, the run ending as usual.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/SaverRunFixture.h"

namespace {

class SaverTestFramesTest : public SaverRun {
 protected:
  void TearDown() override {
    unsetenv("VITRASCOPE_TEST_FRAMES");
    platform::offscreen::SetWaitHook(nullptr);
  }
};

// The screen after the held frame, and after a few waits while held.
struct Held {
  int presents = 0;
  int waits = 0;
  std::vector<uint32_t> atLastPresent;
  std::vector<uint32_t> atEnd;
  WPARAM result = 0;
};

Held RunHeld(const char* frames, WPARAM endWith) {
  setenv("VITRASCOPE_TEST_FRAMES", frames, 1);
  Held held;
  held.atLastPresent = platform::offscreen::GetScreen().pixels;
  platform::offscreen::SetPresentHook([&held](int presents) {
    held.presents = presents;
    held.atLastPresent = platform::offscreen::GetScreen().pixels;
    // A run that is not held ends here rather than never.
    if (presents == 30) PostMessageA(nullptr, WM_DESTROY, 0x3030, 0);
  });
  platform::offscreen::SetWaitHook([&held, endWith](int waits) {
    held.waits = waits;
    if (waits == 5) PostMessageA(nullptr, WM_DESTROY, endWith, 0);
  });
  held.result = RunSaverLoop(kModeFullScreenAnnounced);
  held.atEnd = platform::offscreen::GetScreen().pixels;
  platform::offscreen::SetPresentHook(nullptr);
  return held;
}

TEST_F(SaverTestFramesTest, TheRunHoldsItsFrameAndWaitsForItsEnd) {
  struct Case {
    const char* frames;
    int presents;
  };
  for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"7", 7}}) {
    SCOPED_TRACE(c.frames);
    SetUp();
    OpenFullScreenWindow(10, 10);
    const std::vector<uint32_t> desktop = platform::offscreen::GetScreen().pixels;
    const Held held = RunHeld(c.frames, 0x77);
    EXPECT_EQ(held.presents, c.presents);
    EXPECT_EQ(held.waits, 5);
    EXPECT_EQ(held.result, WPARAM{0x77});
    // No steps while held: the screen is the last frame, or the desktop.
    EXPECT_EQ(held.atEnd, held.atLastPresent);
    if (c.presents == 0) {
      EXPECT_EQ(held.atEnd, desktop);
    } else {
      EXPECT_NE(held.atEnd, desktop);
    }
  }
}

TEST_F(SaverTestFramesTest, AMouseMovePastTheThresholdEndsAHeldRun) {
  OpenFullScreenWindow(10, 10);
  setenv("VITRASCOPE_TEST_FRAMES", "2", 1);
  platform::offscreen::SetWaitHook([](int waits) {
    if (waits == 3) platform::offscreen::MovePointer(10 + g_settings.threshold + 1, 10);
    if (waits == 50) PostMessageA(nullptr, WM_DESTROY, 0x5050, 0);
  });
  EXPECT_EQ(RunSaverLoop(kModeFullScreenAnnounced), WPARAM{0});
  EXPECT_EQ(platform::offscreen::PresentCount(), 2);
}

TEST_F(SaverTestFramesTest, ValuesThatAreNoCountAreIgnored) {
  for (const char* frames : {"", "x", "-1", "3x"}) {
    SCOPED_TRACE(frames);
    SetUp();
    OpenFullScreenWindow(10, 10);
    const Held held = RunHeld(frames, 0x77);
    EXPECT_EQ(held.presents, 30);
    EXPECT_EQ(held.waits, 0);
    EXPECT_EQ(held.result, WPARAM{0x3030});
  }
}

}  // namespace
