// BACKEND      wayland: damage by bands of rows.
// SUPPORTS     pictures of any size; an early stop when most rows changed.
// LIMITATIONS  whole rows: columns are not narrowed.
// DEPENDS      the standard library.
#include "platform/wayland/WaylandDamage.h"

#include <cstring>

namespace platform::wayland {

std::vector<RowBand> ChangedRows(const uint32_t* now, ptrdiff_t nowPitch, const uint32_t* before,
                                 ptrdiff_t beforePitch, int width, int height, size_t maxBands) {
  std::vector<RowBand> bands;
  if (width <= 0 || height <= 0) return bands;
  const std::vector<RowBand> everything{RowBand{0, height}};
  const size_t rowBytes = sizeof(uint32_t) * static_cast<size_t>(width);
  int changed = 0;
  for (int y = 0; y < height; ++y) {
    // memcmp stops at the first difference: changed rows cost little.
    if (std::memcmp(now + y * nowPitch, before + y * beforePitch, rowBytes) == 0) continue;
    if (++changed * 4 > height) return everything;
    if (!bands.empty() && bands.back().y + bands.back().height == y) {
      ++bands.back().height;
      continue;
    }
    if (bands.size() == maxBands) return everything;
    bands.push_back(RowBand{y, 1});
  }
  return bands;
}

}  // namespace platform::wayland
