// When the hack may show a frame: at most once per refresh of the monitor
// under its window, whatever pace the frames run at. A present moves the
// whole picture, which costs the X server more than the steps cost us; one
// the display cannot show is all cost.
#pragma once

#include <chrono>

class PresentPace {
 public:
  using Clock = std::chrono::steady_clock;

  // The rate taken when the display reports none (Xvfb's modes have no
  // clock) or one out of kLowestHz ... kHighestHz.
  static constexpr double kDefaultHz = 60.0;
  static constexpr double kLowestHz = 1.0;
  static constexpr double kHighestHz = 1000.0;

  // The monitor refreshes `refreshHz` times a second (0: unknown).
  explicit PresentPace(double refreshHz);
  // No pace: every frame may be shown (a baseline for measurements).
  static PresentPace EveryFrame();

  // The rate it keeps to, in presents a second (0 without a pace).
  double Hz() const { return hz_; }
  // Whether a frame may be shown at `now`.
  bool Due(Clock::time_point now) const { return now >= next_; }
  // When the next one may; a wait for a frame to show ends there.
  Clock::time_point Next() const { return next_; }
  // A frame was shown at `now`: none again within one refresh.
  void Shown(Clock::time_point now) { next_ = now + interval_; }

 private:
  PresentPace() = default;
  double hz_ = 0;
  Clock::duration interval_{0};
  Clock::time_point next_{};
};
