// The pointer as the saver's window procedure sees it: positions in the
// layout's logical coordinates, where a move between two positions is what
// the pointer really moved, and a pointer that arrives (the first time, or
// after the seat lost it) is never a move. Plain types only, for tests.
#pragma once

#include <cstdint>

namespace platform::wayland {

class PointerTrack {
 public:
  // The seat has a pointer again, or none: the next entry is a first position.
  void SeatChanged() { fresh_ = true; }
  // The pointer entered one of our surfaces at (x, y) in the layout. At a
  // first position the reported position stays where it was, so that the
  // saver records no move; otherwise (from one output's surface to the
  // next) it moves by what the pointer moved. True when the reported
  // position changed.
  bool Enter(double x, double y);
  // The pointer moved to (x, y) in the layout. True when the reported
  // position changed.
  bool Move(double x, double y);
  // True once the pointer has been in one of our surfaces.
  bool Known() const { return known_; }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }

 private:
  bool fresh_ = true;
  bool known_ = false;
  int64_t offsetX_ = 0;  // reported = floor(layout) + offset
  int64_t offsetY_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

}  // namespace platform::wayland
