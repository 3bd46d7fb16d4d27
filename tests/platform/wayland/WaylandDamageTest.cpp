// Damage by bands of rows: what changed, merged, and the whole surface once
// the detail stops paying.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/WaylandDamage.h"

namespace {

using platform::wayland::ChangedRows;
using platform::wayland::RowBand;

struct DamageCase {
  const char* name;
  std::vector<int> changedRows;  // of 40 rows
  size_t maxBands;
  std::vector<std::pair<int, int>> bands;  // y, height
};

const DamageCase kCases[] = {
    {"nothing changed", {}, 16, {}},
    {"one row", {7}, 16, {{7, 1}}},
    {"neighbours merge", {3, 4, 5, 20, 39}, 16, {{3, 3}, {20, 1}, {39, 1}}},
    {"a quarter of the rows still in detail",
     {0, 2, 4, 6, 8, 10, 12, 14, 16, 18},
     16,
     {{0, 1}, {2, 1}, {4, 1}, {6, 1}, {8, 1}, {10, 1}, {12, 1}, {14, 1}, {16, 1}, {18, 1}}},
    {"more than a quarter: everything", {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, 16, {{0, 40}}},
    {"more bands than allowed: everything", {1, 3, 5}, 2, {{0, 40}}},
};

TEST(WaylandDamageTest, ChangedRowsBecomeBands) {
  constexpr int kWidth = 7;
  constexpr int kPitch = 9;  // wider than the rows: the pitch is honoured
  constexpr int kHeight = 40;
  for (const DamageCase& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<uint32_t> before(kPitch * kHeight, 0x336699);
    std::vector<uint32_t> now = before;
    // Beyond the row's width nothing counts.
    for (int y = 0; y < kHeight; ++y) now[y * kPitch + kWidth] = 1;
    for (int y : c.changedRows) now[y * kPitch + (y % kWidth)] ^= 0x10;
    const std::vector<RowBand> bands =
        ChangedRows(now.data(), kPitch, before.data(), kPitch, kWidth, kHeight, c.maxBands);
    std::vector<std::pair<int, int>> got;
    for (const RowBand& band : bands) got.emplace_back(band.y, band.height);
    EXPECT_EQ(got, c.bands);
  }
}

}  // namespace
