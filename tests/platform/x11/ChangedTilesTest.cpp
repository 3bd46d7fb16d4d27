// What a present by tiles sends: the marked tiles as runs along each band,
// clipped to the picture, or the whole picture when that is asked for or
// the runs are too many; every call starts the marks afresh.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/ChangedTiles.h"

namespace {

using platform::x11::ChangedTiles;
using platform::x11::TileRun;

constexpr int kWidth = 333;   // tiles of 8: the last column 5 wide
constexpr int kHeight = 197;  // and the last row 5 high

void Mark(ChangedTiles& tiles, int x, int y) {
  const bool live = true;
  const platform::TileMarks marks = tiles.Marks(&live);
  marks.marks[((y >> marks.shift) + 1) * marks.pitch + (x >> marks.shift) + 1] = 1;
}

TEST(ChangedTiles, TheFirstPresentAndAMarkAllSendTheWhole) {
  ChangedTiles tiles(kWidth, kHeight, 3);
  std::vector<TileRun> runs;
  EXPECT_FALSE(tiles.TakeRuns(1000, &runs));
  EXPECT_TRUE(runs.empty());
  // Nothing marked since: nothing to send.
  EXPECT_TRUE(tiles.TakeRuns(1000, &runs));
  EXPECT_TRUE(runs.empty());
  Mark(tiles, 5, 5);
  tiles.MarkAll();
  EXPECT_FALSE(tiles.TakeRuns(1000, &runs));
}

// Tiles whose first present (the whole picture) has been taken.
class TakenTiles : public testing::Test {
 protected:
  TakenTiles() { tiles.TakeRuns(1000, &runs); }
  ChangedTiles tiles{kWidth, kHeight, 3};
  std::vector<TileRun> runs;
};

TEST_F(TakenTiles, RunsJoinNeighboursBandByBandClippedToThePicture) {
  Mark(tiles, kWidth - 1, kHeight - 1);  // the cut corner tile
  Mark(tiles, 17, 3);                    // tiles 2 and 3 of the first band
  Mark(tiles, 24, 0);
  Mark(tiles, 0, 100);
  ASSERT_TRUE(tiles.TakeRuns(1000, &runs));
  const std::vector<TileRun> expected = {{16, 0, 16, 8}, {0, 96, 8, 8}, {328, 192, 5, 5}};
  EXPECT_EQ(runs, expected);
  // Taken: the marks are cleared.
  ASSERT_TRUE(tiles.TakeRuns(1000, &runs));
  EXPECT_TRUE(runs.empty());
}

TEST_F(TakenTiles, MoreRunsThanTheBoundSendTheWholeAndClearTheMarks) {
  for (int x = 0; x < kWidth; x += 16) Mark(tiles, x, 40);  // runs of one tile
  EXPECT_FALSE(tiles.TakeRuns(5, &runs));
  EXPECT_TRUE(runs.empty());
  EXPECT_TRUE(tiles.TakeRuns(5, &runs));
  EXPECT_TRUE(runs.empty());
}

TEST_F(TakenTiles, ARectangleMarksTheTilesUnderItWithinThePicture) {
  tiles.MarkRect(-4, 190, 20, 40);  // beyond the left and bottom edges
  ASSERT_TRUE(tiles.TakeRuns(1000, &runs));
  const std::vector<TileRun> expected = {{0, 184, 16, 8}, {0, 192, 16, 5}};
  EXPECT_EQ(runs, expected);
}

}  // namespace
