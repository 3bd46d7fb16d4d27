// The seat's pointer over our surfaces: its positions in the layout, a
// hidden cursor, and a pointer that comes and goes with the seat's
// capabilities.
#pragma once

#include <chrono>
#include <functional>

#include "platform/wayland/WaylandCovers.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandLockWatch.h"
#include "platform/wayland/WaylandPointerTrack.h"

namespace platform::wayland {

class Pointer {
 public:
  using Clock = std::chrono::steady_clock;

  // `moved` is called for each motion that changed the reported position;
  // entries and leaves go to `watch`.
  Pointer(Connection& connection, LockWatch& watch, std::function<void()> moved);
  ~Pointer();
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;

  // Follows the seat (once it is bound).
  void Attach();
  // The seat's capabilities, for what else follows them (the keyboard).
  std::function<void(wl_seat* seat, uint32_t capabilities)> onCapabilities;
  void SetCursorHidden(bool hidden);
  const PointerTrack& track() const { return track_; }
  // When the last motion event came; the epoch before any.
  Clock::time_point lastMotion() const { return lastMotion_; }

  // Handlers.
  void Capabilities(uint32_t capabilities);
  void Entered(uint32_t serial, wl_surface* surface, double x, double y);
  void Left(wl_surface* surface);
  void Moved(double x, double y);

 private:
  void ApplyCursor();
  Connection& connection_;
  LockWatch& watch_;
  std::function<void()> moved_;
  wl_seat* seat_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  PointerTrack track_;
  bool hidden_ = false;
  uint32_t enterSerial_ = 0;
  bool inside_ = false;
  int32_t originX_ = 0;  // the entered surface's place in the layout
  int32_t originY_ = 0;
  Clock::time_point lastMotion_{};
};

}  // namespace platform::wayland
