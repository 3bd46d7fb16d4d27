/*
 * Turns a refresh rate into the least time between two presents: 50 Hz gives 20 ms.
 */
#include "hack/PresentPace.h"

#include <cmath>

PresentPace::PresentPace(double refreshHz) {
  hz_ = std::isfinite(refreshHz) && refreshHz >= kLowestHz && refreshHz <= kHighestHz ? refreshHz
                                                                                      : kDefaultHz;
  interval_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz_));
}

// With interval_ at 0, Due holds again right after Shown.
PresentPace PresentPace::EveryFrame() { return PresentPace(); }
