/*
 * Folds each measuring span into the run's totals when it refreshes the text.
 */
#include "hack/FrameRates.h"

#include <cstdio>

void FrameRates::CountPresent(Clock::time_point now) {
  ++presents_;
  const double seconds = std::chrono::duration<double>(now - since_).count();
  // Also keeps the divisor below at one or more.
  if (seconds < 1.0) return;
  std::snprintf(text_, sizeof text_, "FPS: %.1f frames/s, %.1f shown/s", frames_ / seconds,
                presents_ / seconds);
  totalFrames_ += frames_;
  totalPresents_ += presents_;
  frames_ = 0;
  presents_ = 0;
  since_ = now;
}
