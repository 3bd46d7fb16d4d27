// What a new frame changed against the one the compositor shows, as bands
// of rows to damage. Plain types only, for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::wayland {

struct RowBand {
  int32_t y = 0;
  int32_t height = 0;
};

// The rows of the width x height pixels at `now` (rows `nowPitch` pixels
// apart) that differ from those at `before`, merged into bands. Empty when
// nothing changed. One band over every row once more than a quarter of the
// rows changed, or the bands would be more than `maxBands`: the comparison
// stops there, and the compositor gains nothing from the detail.
std::vector<RowBand> ChangedRows(const uint32_t* now, ptrdiff_t nowPitch, const uint32_t* before,
                                 ptrdiff_t beforePitch, int width, int height, size_t maxBands);

}  // namespace platform::wayland
