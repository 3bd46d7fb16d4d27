#include "platform/x11/ChangedTiles.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform::x11 {

ChangedTiles::ChangedTiles(int width, int height, int shift)
    : width_(width),
      height_(height),
      shift_(shift),
      columns_(((width - 1) >> shift) + 1),
      rows_(((height - 1) >> shift) + 1),
      // A change may reach one pixel beyond the picture on each side, and
      // then one tile beyond its tiles.
      pitch_(columns_ + 2),
      marks_(static_cast<size_t>(pitch_) * (rows_ + 2), 0) {}

void ChangedTiles::MarkRect(int x, int y, int width, int height) {
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + width, width_);
  const int bottom = std::min(y + height, height_);
  if (left >= right || top >= bottom) return;
  for (int row = top >> shift_; row <= (bottom - 1) >> shift_; ++row) {
    uint8_t* marks = marks_.data() + (row + 1) * pitch_ + 1;
    std::memset(marks + (left >> shift_), 1,
                static_cast<size_t>(((right - 1) >> shift_) - (left >> shift_) + 1));
  }
}

namespace {

// About how many runs of marks the map holds, eight marks at a time: the
// marks that follow an unmarked byte, the map read as one row (the columns
// beyond the picture keep the rows' runs apart, unless a change marked
// them). Read as little-endian words: on other machines the count is off,
// and with it only the choice of the whole picture, never what is sent.
size_t CountRuns(const std::vector<uint8_t>& marks) {
  size_t count = 0;
  uint64_t before = 0;  // the byte before the word, in the top byte
  size_t i = 0;
  for (; i + 8 <= marks.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, marks.data() + i, 8);
    const uint64_t previous = (word << 8) | (before >> 56);
    count += static_cast<size_t>(std::popcount(word & ~previous));
    before = word;
  }
  uint8_t last = static_cast<uint8_t>(before >> 56);
  for (; i < marks.size(); ++i) {
    if (marks[i] != 0 && last == 0) ++count;
    last = marks[i];
  }
  return count;
}

}  // namespace

bool ChangedTiles::TakeRuns(size_t bound, std::vector<TileRun>* runs) {
  runs->clear();
  // Counted first, so that the many changes a whole picture goes for cost
  // no runs made in vain.
  bool whole = all_ || CountRuns(marks_) > bound;
  const int tile = 1 << shift_;
  for (int row = 0; row < rows_ && !whole; ++row) {
    const uint8_t* marks = marks_.data() + (row + 1) * pitch_ + 1;
    const int y = row * tile;
    const int height = std::min(tile, height_ - y);
    int column = 0;
    while (column < columns_) {
      // Marks are ones: the next changed tile is the next one.
      const void* found = std::memchr(marks + column, 1, static_cast<size_t>(columns_ - column));
      if (found == nullptr) break;
      const int start = static_cast<int>(static_cast<const uint8_t*>(found) - marks);
      column = start;
      while (column < columns_ && marks[column] != 0) ++column;
      if (runs->size() == bound) {
        whole = true;
        break;
      }
      const int x = start * tile;
      runs->push_back(TileRun{x, y, std::min(column * tile, width_) - x, height});
    }
  }
  std::fill(marks_.begin(), marks_.end(), uint8_t{0});
  all_ = false;
  if (whole) runs->clear();
  return !whole;
}

}  // namespace platform::x11
