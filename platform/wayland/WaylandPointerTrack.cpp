// BACKEND      wayland: the pointer's positions for the saver.
// SUPPORTS     entries, moves across outputs, a pointer that comes back.
// LIMITATIONS  positions are whole logical units (rounded down).
// DEPENDS      the standard library.
#include "platform/wayland/WaylandPointerTrack.h"

#include <cmath>

namespace platform::wayland {
namespace {

int32_t Clamp32(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int64_t Floor(double value) { return static_cast<int64_t>(std::floor(value)); }

}  // namespace

bool PointerTrack::Enter(double x, double y) {
  if (fresh_) {
    offsetX_ = int64_t{x_} - Floor(x);
    offsetY_ = int64_t{y_} - Floor(y);
    fresh_ = false;
    known_ = true;
    return false;
  }
  return Move(x, y);
}

bool PointerTrack::Move(double x, double y) {
  if (fresh_) return Enter(x, y);
  const int32_t newX = Clamp32(Floor(x) + offsetX_);
  const int32_t newY = Clamp32(Floor(y) + offsetY_);
  const bool moved = newX != x_ || newY != y_;
  x_ = newX;
  y_ = newY;
  return moved;
}

}  // namespace platform::wayland
