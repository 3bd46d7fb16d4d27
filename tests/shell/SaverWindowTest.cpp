// The saver window's mouse rule, run through the frame loop: only a move of
// more than the threshold between two mouse-move messages ends the run.
#include <gtest/gtest.h>

#include <vector>

#include "tests/SaverRunFixture.h"

namespace {

constexpr int kStartX = 80;
constexpr int kStartY = 60;

struct MoveCase {
  const char* name;
  int threshold;
  // Pointer positions relative to the start, one after each frame.
  std::vector<POINT> moves;
  // The move (index into `moves`) that ends the run, or -1 when none does.
  int endingMove;
};

const MoveCase kMoveCases[] = {
    {"exactly the threshold in x, then y", 20, {{20, 0}, {20, 20}, {0, 20}}, -1},
    {"one more than the threshold in x", 20, {{21, 0}}, 0},
    {"one more than the threshold in y", 20, {{0, 21}}, 0},
    {"one more than the threshold backwards", 20, {{-21, 0}}, 0},
    {"the threshold after a smaller move", 20, {{5, 5}, {25, 5}}, -1},
    {"one more after a smaller move", 20, {{5, 5}, {26, 5}}, 1},
    {"a slow drift far from the start", 20, {{20, 0}, {40, 0}, {60, 0}, {60, 20}, {60, 40}}, -1},
    {"threshold 0 and no movement", 0, {{0, 0}, {0, 0}}, -1},
    {"threshold 0 and one pixel", 0, {{0, 0}, {1, 0}}, 1},
    {"negative threshold and no movement", -1, {{0, 0}}, 0},
    {"large negative threshold", -1000, {{0, 0}}, 0},
};

using SaverWindowTest = SaverRun;

TEST_F(SaverWindowTest, OnlyAMoveBeyondTheThresholdEndsTheRun) {
  for (const MoveCase& c : kMoveCases) {
    SCOPED_TRACE(c.name);
    SetUp();
    g_settings.threshold = c.threshold;
    OpenFullScreenWindow(kStartX, kStartY);
    const Outcome outcome = RunFrames([&c](int frame) {
      const size_t move = static_cast<size_t>(frame) - 1;
      if (move < c.moves.size()) {
        platform::offscreen::MovePointer(kStartX + c.moves[move].x, kStartY + c.moves[move].y);
      }
    });
    if (c.endingMove < 0) {
      EXPECT_TRUE(outcome.stoppedByTest);
    } else {
      EXPECT_FALSE(outcome.stoppedByTest);
      // The move's message is handled in the next frame, which still
      // presents; the WM_DESTROY it posts ends the frame after.
      EXPECT_EQ(outcome.frames, c.endingMove + 2);
    }
  }
}

TEST_F(SaverWindowTest, KeysDoNotEndTheRun) {
  OpenFullScreenWindow(kStartX, kStartY);
  const Outcome outcome = RunFrames([](int frame) {
    if (frame == 1) platform::offscreen::PressKey(0x1B);  // Escape
    if (frame == 2) platform::offscreen::PressKey('A');
    if (frame == 3) platform::offscreen::PressKey(0x0D);  // Return
  });
  EXPECT_TRUE(outcome.stoppedByTest);
}

TEST_F(SaverWindowTest, PreviewIgnoresTheMouse) {
  g_settings.threshold = -1;
  OpenFullScreenWindow(kStartX, kStartY);
  g_drawRegion.preview = true;
  platform::offscreen::MovePointer(kStartX + 50, kStartY + 40);
  MSG message{};
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(message.message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(DispatchMessageA(&message), 1);
  EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  // Not even the position is taken.
  EXPECT_EQ(g_cursor.x, kStartX);
  EXPECT_EQ(g_cursor.y, kStartY);
}

TEST_F(SaverWindowTest, CreatingTheWindowRecordsThePointer) {
  OpenFullScreenWindow(33, 44);
  EXPECT_TRUE(g_cursor.recorded);
  EXPECT_EQ(g_cursor.x, 33);
  EXPECT_EQ(g_cursor.y, 44);
  EXPECT_EQ(g_drawRegion.x0, 0);
  EXPECT_EQ(g_drawRegion.y0, 0);
  EXPECT_EQ(g_drawRegion.width, kWidth);
  EXPECT_EQ(g_drawRegion.height, kHeight);
  EXPECT_FALSE(g_drawRegion.preview);
}

}  // namespace
