// What changed in a picture since it was last sent whole or in part: a map
// of square tiles that a surface's borrower marks (platform/ScreenLink.h),
// read back as the rectangles to send, band by band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/ScreenLink.h"

namespace platform::x11 {

struct TileRun {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TileRun&) const = default;
};

class ChangedTiles {
 public:
  // Tiles of 2^shift pixels each way (shift >= 1) over a width x height
  // picture; at first the whole picture counts as changed.
  ChangedTiles(int width, int height, int shift);

  // Marks that are live while `live` is.
  TileMarks Marks(const bool* live) { return TileMarks{marks_.data(), shift_, pitch_, live}; }
  // Whether the whole picture is to be sent whatever is marked.
  bool AllMarked() const { return all_; }
  // The whole picture is to be sent again.
  void MarkAll() { all_ = true; }
  // The tiles under a rectangle (clipped to the picture) are.
  void MarkRect(int x, int y, int width, int height);

  // The changed tiles as runs of tiles in a row, clipped to the picture:
  // bands top down, runs left to right in each (the order X calls
  // YXBanded). False, with `runs` empty, when the whole picture is to be
  // sent: after MarkAll, or when there would be more than `bound` runs.
  // Either way every mark is cleared.
  bool TakeRuns(size_t bound, std::vector<TileRun>* runs);

 private:
  int width_;
  int height_;
  int shift_;
  int columns_;  // tiles across the picture
  int rows_;
  ptrdiff_t pitch_;  // a row of the map: the tiles and one beyond each side
  std::vector<uint8_t> marks_;
  bool all_ = true;
};

}  // namespace platform::x11
