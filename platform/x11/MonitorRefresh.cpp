/*
 * Finds the monitor that a window overlaps most and derives its refresh rate from the mode's
 * timings, with 0 for an unknown rate.
 */
#include "platform/x11/MonitorRefresh.h"

#include <algorithm>

namespace platform::x11 {
namespace {

int64_t OverlapArea(const RECT& a, const RECT& b) {
  const int64_t width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int64_t height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  // Both sides are tested, since two negative ones would multiply to a positive area.
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

double ModeRefreshHz(const MonitorMode& mode) {
  if (mode.dotClock == 0 || mode.hTotal == 0 || mode.vTotal == 0) return 0;
  // A double keeps the half line of an interlaced odd total: 1125 becomes 562.5.
  double lines = static_cast<double>(mode.vTotal);
  // A doubled line takes two; an interlaced frame shows half its lines.
  if (mode.doubleScan) lines *= 2;
  if (mode.interlace) lines /= 2;
  return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * lines);
}

double RefreshHzUnder(const RECT& window, const std::vector<MonitorMode>& monitors) {
  const MonitorMode* best = nullptr;
  int64_t bestArea = 0;
  for (const MonitorMode& monitor : monitors) {
    const int64_t area = OverlapArea(window, monitor.rect);
    // Strictly greater, so a monitor with no overlap is never chosen.
    if (area > bestArea) {
      best = &monitor;
      bestArea = area;
    }
  }
  return best != nullptr ? ModeRefreshHz(*best) : 0;
}

}  // namespace platform::x11
