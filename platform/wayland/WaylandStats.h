// Run figures for the benchmarks (VITRASCOPE_WAYLAND_STATS=1), one line on
// stderr when the backend goes:
//   wayland-stats: completed=N presented=N dropped=N first_present_ms=X end_ms=Y
// completed: frames the saver finished; presented: those committed to a
// surface; dropped: those that found no free buffer; first_present_ms: from
// the backend's start to the first frame's commit; end_ms: from the last
// motion event to the covers' destruction (-1 when no motion came).
#pragma once

#include <chrono>

namespace platform::wayland {

class RunStats {
 public:
  using Clock = std::chrono::steady_clock;
  RunStats();

  bool enabled() const { return enabled_; }
  void Completed() { ++completed_; }
  void Dropped() { ++dropped_; }
  void Presented(long long frames);
  // Prints the line; `lastMotion` is the epoch when no motion came.
  void Print(long long presented, Clock::time_point lastMotion, Clock::time_point coversGone);

 private:
  bool enabled_ = false;
  Clock::time_point start_;
  Clock::time_point firstPresent_{};
  long long completed_ = 0;
  long long dropped_ = 0;
};

}  // namespace platform::wayland
