// One effect step on a captured picture: where it reads and paints, the
// picture's edges, and runs that must repeat exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "effects/EffectKernel.h"
#include "effects/EffectStep.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"
#include "platform/offscreen/Offscreen.h"

namespace {

// The buffer's bytes, padding included.
std::vector<unsigned char> BytesOf(const CMyScreenImage& image) {
  // Stride counts bytes per row, padding included, so stride times height spans the whole buffer:
  // a 5x4 picture has rows of 15 + 1 bytes, 64 bytes in all.
  const size_t size = static_cast<size_t>(image.Stride()) * image.PictureHeight();
  return std::vector<unsigned char>(image.Bits(), image.Bits() + size);
}

// The first two numbers of the generator's sequence, drawn independently.
struct FirstPosition {
  int r1;
  int r2;
};
// Works the recurrence on a local state instead of calling effects::rand, so the shared generator
// stays where ResetRand left it and the next EffectStep draws these same two numbers, 41 and
// 18467. It holds only for the first step after a reset.
FirstPosition FirstDraws() {
  uint32_t state = 1;
  state = state * 214013u + 2531011u;
  const int r1 = static_cast<int>((state >> 16) & 0x7FFF);
  state = state * 214013u + 2531011u;
  return {r1, static_cast<int>((state >> 16) & 0x7FFF)};
}

// Each test calls Start itself, because the picture's size differs between tests and several start
// afresh inside a loop.
class EffectStepTest : public ::testing::Test {
 protected:
  void Start(int width, int height) {
    // The screen must have its new size and content before Capture takes it. The generator goes
    // back to its first number, which is what makes FirstDraws a valid prediction.
    platform::offscreen::Reset(width, height);
    image_.Capture();
    effects::ResetRand();
  }

  // Pixels other than the listed ones must keep their bytes; padding too.
  void ExpectOnlyChanged(const std::vector<unsigned char>& before,
                         const std::vector<std::pair<int, int>>& changed, PackedColour colour) {
    // Builds the whole expected buffer and compares it in one go, so a stray write anywhere fails,
    // in the padding as well.
    std::vector<unsigned char> expected = before;
    for (auto [x, y] : changed) {
      // Rows are stored bottom-up: in a 5x4 picture y = 0 is buffer row 3, which starts at byte
      // 48.
      unsigned char* pixel = expected.data() +
                             static_cast<size_t>(image_.PictureHeight() - 1 - y) * image_.Stride() +
                             3 * x;
      // The buffer holds blue, green, red, while PackedColour keeps red in its low byte, so the
      // bytes go in reversed.
      pixel[0] = static_cast<unsigned char>(colour >> 16);
      pixel[1] = static_cast<unsigned char>(colour >> 8);
      pixel[2] = static_cast<unsigned char>(colour);
    }
    EXPECT_EQ(BytesOf(image_), expected);
  }

  CMyScreenImage image_;
};

TEST_F(EffectStepTest, PaintsThePlusSignOrTheBlockAtTheDrawnPosition) {
  for (int isFull : {0, 1}) {
    SCOPED_TRACE(isFull);
    Start(64, 48);
    // One less than the picture each way, so the right and lower neighbours of every position
    // exist.
    const DrawRegion region{0, 0, 63, 47, false};
    const FirstPosition draws = FirstDraws();
    // The first number picks the column and the second the row: 41 % 63 = 41 and 18467 % 47 = 43.
    const int x = draws.r1 % region.width;
    const int y = draws.r2 % region.height;
    // Column or row 0 would lack a left or upper neighbour, and the reads below assume that all
    // four exist.
    ASSERT_TRUE(x > 0 && y > 0);
    // The kernel takes centre, right, left, below, above. The colour has to be worked out before
    // the step, which overwrites these very pixels.
    const PackedColour colour = EffectKernel(0, image_.ReadPixel(x, y), image_.ReadPixel(x + 1, y),
                                             image_.ReadPixel(x - 1, y), image_.ReadPixel(x, y + 1),
                                             image_.ReadPixel(x, y - 1));
    const std::vector<unsigned char> before = BytesOf(image_);

    Settings settings;
    settings.isFull = isFull;
    EffectStep(image_, region, settings);

    std::vector<std::pair<int, int>> painted = {
        {x, y}, {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    // The block adds the four diagonals to the plus sign, nine pixels in all, every one in the
    // same colour.
    if (isFull) {
      painted.insert(painted.end(),
                     {{x - 1, y - 1}, {x + 1, y + 1}, {x + 1, y - 1}, {x - 1, y + 1}});
    }
    ExpectOnlyChanged(before, painted, colour);
  }
}

TEST_F(EffectStepTest, RegionOffsetMovesThePosition) {
  Start(80, 60);
  const DrawRegion region{20, 10, 30, 25, true};
  const FirstPosition draws = FirstDraws();
  // The remainder is taken first and the offset added after: 20 + 41 % 30 = 31, and 10 + 18467 %
  // 25 = 27.
  const int x = 20 + draws.r1 % 30;
  const int y = 10 + draws.r2 % 25;
  const PackedColour colour = EffectKernel(3, image_.ReadPixel(x, y), image_.ReadPixel(x + 1, y),
                                           image_.ReadPixel(x - 1, y), image_.ReadPixel(x, y + 1),
                                           image_.ReadPixel(x, y - 1));
  const std::vector<unsigned char> before = BytesOf(image_);
  Settings settings;
  settings.numEffect = 3;
  EffectStep(image_, region, settings);
  ExpectOnlyChanged(before, {{x, y}, {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}}, colour);
}

// A region one position wide and high puts the centre in the corner: the
// missing neighbours read the nearest pixel and nothing lands outside. The
// width 5 leaves one padding byte per row, which must stay as it was.
TEST_F(EffectStepTest, CornerCentreReadsNearestPixelsAndWritesOnlyInside) {
  for (int isFull : {0, 1}) {
    SCOPED_TRACE(isFull);
    Start(5, 4);
    const PackedColour p = image_.ReadPixel(0, 0);
    // Any number modulo 1 is 0, so the centre is (0, 0). The left and upper neighbours fall
    // outside and read as the centre itself, hence p three times.
    const PackedColour colour =
        EffectKernel(6, p, image_.ReadPixel(1, 0), p, image_.ReadPixel(0, 1), p);
    const std::vector<unsigned char> before = BytesOf(image_);
    Settings settings;
    settings.numEffect = 6;
    settings.isFull = isFull;
    EffectStep(image_, DrawRegion{0, 0, 1, 1, false}, settings);
    // Two arms of the plus sign are cut off, and of the block's diagonals only (1, 1) lies inside.
    std::vector<std::pair<int, int>> painted = {{0, 0}, {1, 0}, {0, 1}};
    if (isFull) painted.push_back({1, 1});
    ExpectOnlyChanged(before, painted, colour);
  }
}

TEST_F(EffectStepTest, StepsInColumnZeroAndRowZeroStayInsideThePicture) {
  Start(5, 7);
  const std::vector<unsigned char> before = BytesOf(image_);
  Settings settings;
  settings.numEffect = 1;
  settings.isFull = 1;
  // Column 0 only, then row 0 only.
  for (int i = 0; i < 200; ++i) EffectStep(image_, DrawRegion{0, 0, 1, 6, false}, settings);
  // These steps reach rows 0 and 1 only, and the ones before reached columns 0 and 1 only, so
  // pixels with both x and y from 2 up must survive both loops.
  for (int i = 0; i < 200; ++i) EffectStep(image_, DrawRegion{0, 0, 4, 1, false}, settings);
  const std::vector<unsigned char> after = BytesOf(image_);
  // Padding (byte 15 of every 16-byte row) untouched; columns 2.. untouched
  // by the column-0 steps below row 1.
  for (int row = 0; row < 7; ++row) EXPECT_EQ(after[row * 16 + 15], before[row * 16 + 15]);
  for (int y = 2; y < 7; ++y) {
    for (int x = 2; x < 5; ++x) {
      // Offset of the pixel's first byte, with rows bottom-up: (3, 2) lies at 4 * 16 + 9 = 73.
      const size_t at = static_cast<size_t>(6 - y) * 16 + 3 * x;
      EXPECT_EQ(after[at], before[at]) << x << "," << y;
    }
  }
}

TEST_F(EffectStepTest, StepsKeepToTheRegionAndItsBorder) {
  Start(40, 30);
  const DrawRegion region{10, 8, 12, 9, true};  // positions 10..21 x 8..16
  const CMyScreenImage& image = image_;
  std::vector<PackedColour> before;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) before.push_back(image.ReadPixel(x, y));
  Settings settings;
  settings.isFull = 1;
  for (int i = 0; i < 5000; ++i) EffectStep(image_, region, settings);
  int changed = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      // A centre paints one pixel to each side, so the positions 10..21 x 8..16 can change 9..22 x
      // 7..17.
      const bool border = x >= 9 && x <= 22 && y >= 7 && y <= 17;
      if (image.ReadPixel(x, y) != before[y * 40 + x]) {
        ++changed;
        EXPECT_TRUE(border) << x << "," << y;
      }
    }
  }
  // Keeps the test from passing on steps that paint nothing; 14 x 11 = 154 pixels are within
  // reach.
  EXPECT_GT(changed, 100);
}

TEST_F(EffectStepTest, TwoRunsFromTheSamePictureAreIdentical) {
  Settings settings;
  settings.numEffect = 7;
  std::vector<std::vector<unsigned char>> frames[2];
  for (auto& run : frames) {
    // Restores both picture and generator; with either left over from the first run the second
    // would diverge.
    Start(33, 21);
    const DrawRegion region{0, 0, 32, 20, false};
    for (int frame = 0; frame < 5; ++frame) {
      for (int i = 0; i < 400; ++i) EffectStep(image_, region, settings);
      run.push_back(BytesOf(image_));
    }
  }
  EXPECT_EQ(frames[0], frames[1]);
  // Equal runs prove little if the picture stands still, so the first and last frames must differ.
  EXPECT_NE(frames[0][0], frames[0][4]);
}

TEST_F(EffectStepTest, UnknownEffectDrawsItsNumbersAndChangesNothing) {
  for (int effect : {-1, 8, 12345}) {
    SCOPED_TRACE(effect);
    Start(20, 20);
    const std::vector<unsigned char> before = BytesOf(image_);
    Settings settings;
    settings.numEffect = effect;
    for (int i = 0; i < 100; ++i) EffectStep(image_, DrawRegion{0, 0, 19, 19, false}, settings);
    EXPECT_EQ(BytesOf(image_), before);
    effects::ResetRand();
    // Two numbers per step make 200 for 100 steps, so the 201st shows whether the steps drew
    // exactly that many. Start then rewinds the generator before the steps are run again.
    for (int i = 0; i < 200; ++i) effects::rand();
    const int expected = effects::rand();
    Start(20, 20);
    for (int i = 0; i < 100; ++i) EffectStep(image_, DrawRegion{0, 0, 19, 19, false}, settings);
    EXPECT_EQ(effects::rand(), expected);
  }
}

TEST_F(EffectStepTest, RegionWithoutPositionsDoesNothingAndDrawsNothing) {
  const DrawRegion regions[] = {
      {0, 0, 0, 10, false}, {0, 0, 10, 0, false}, {3, 3, -1, 5, true}, {3, 3, 5, -1, true}};
  for (const DrawRegion& region : regions) {
    Start(16, 16);
    const std::vector<unsigned char> before = BytesOf(image_);
    EffectStep(image_, region, Settings{});
    EXPECT_EQ(BytesOf(image_), before);
    // A step that drew its two numbers before giving up would leave 6334 here.
    EXPECT_EQ(effects::rand(), 41);  // still the first number
  }
}

TEST_F(EffectStepTest, RegionOutsideThePictureNeverTouchesIt) {
  Start(16, 16);
  const std::vector<unsigned char> before = BytesOf(image_);
  Settings settings;
  settings.isFull = 1;
  // The nearest positions are 100 here and -31 in the next loop, so even their painted neighbours
  // miss the 16x16 picture.
  for (int i = 0; i < 500; ++i) EffectStep(image_, DrawRegion{100, 100, 50, 50, false}, settings);
  for (int i = 0; i < 500; ++i) EffectStep(image_, DrawRegion{-80, -80, 50, 50, false}, settings);
  for (int i = 0; i < 50; ++i) {
    // The furthest position is INT32_MAX - 1, whose right and lower neighbours sit exactly on
    // INT32_MAX, the last value before overflow.
    EffectStep(image_, DrawRegion{INT32_MAX - 2, INT32_MAX - 2, 2, 2, false}, settings);
  }
  EXPECT_EQ(BytesOf(image_), before);
}

}  // namespace
