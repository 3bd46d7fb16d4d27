// When the hack presents: the monitor's rate or 60 a second when the
// display gives none (or a rate no monitor has), never two presents within
// one refresh; and the rates --fps shows.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>

#include "hack/FrameRates.h"
#include "hack/PresentPace.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

TEST(PresentPaceTest, TheRateIsTheMonitorsOrSixty) {
  const struct {
    double reported;
    double kept;
  } cases[] = {
      {60.0, 60.0},
      {59.94, 59.94},
      {144.0, 144.0},
      {0.0, 60.0},  // Xvfb
      {-5.0, 60.0},
      {0.5, 60.0},
      {5000.0, 60.0},
      {std::numeric_limits<double>::quiet_NaN(), 60.0},
      {std::numeric_limits<double>::infinity(), 60.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(PresentPace(c.reported).Hz(), c.kept) << c.reported;
  }
  EXPECT_EQ(PresentPace::EveryFrame().Hz(), 0.0);
}

// Frames every `frameMicroseconds` for a second of the clock; the presents
// the pace lets through.
struct Paced {
  int presents = 0;
  Clock::duration shortestGap = Clock::duration::max();
};
Paced Frames(PresentPace pace, int64_t frameMicroseconds) {
  Paced run;
  const Clock::time_point start{};
  Clock::time_point last{};
  for (int64_t t = 0; t < 1'000'000; t += frameMicroseconds) {
    const Clock::time_point now = start + microseconds(t);
    if (!pace.Due(now)) continue;
    if (run.presents > 0) run.shortestGap = std::min(run.shortestGap, now - last);
    pace.Shown(now);
    last = now;
    ++run.presents;
  }
  return run;
}

TEST(PresentPaceTest, NeverTwoPresentsWithinOneRefresh) {
  const struct {
    double hz;
    int64_t frameMicroseconds;
    int atMost;
    int atLeast;
  } cases[] = {
      {60.0, 10'500, 60, 47},                          // the defaults: every other frame
      {60.0, 1'000, 60, 59},                           // --delay 0: the latest at every refresh
      {60.0, 20'000, 50, 50},                          // slower than the monitor: every frame
      {144.0, 1'000, 144, 142}, {0.0, 1'000, 60, 59},  // no rate reported
  };
  for (const auto& c : cases) {
    const PresentPace pace(c.hz);
    const Paced run = Frames(pace, c.frameMicroseconds);
    EXPECT_LE(run.presents, c.atMost) << c.hz << " Hz, frames " << c.frameMicroseconds << " us";
    EXPECT_GE(run.presents, c.atLeast) << c.hz << " Hz, frames " << c.frameMicroseconds << " us";
    const auto refresh = std::chrono::duration<double>(1.0 / pace.Hz());
    EXPECT_GE(std::chrono::duration<double>(run.shortestGap).count(), refresh.count() * 0.999)
        << c.hz;
  }
  EXPECT_EQ(Frames(PresentPace::EveryFrame(), 1'000).presents, 1000);
}

TEST(PresentPaceTest, TheTextShowsFramesAndPresentsPerSecond) {
  const Clock::time_point start{};
  FrameRates rates(start);
  EXPECT_EQ(std::string(rates.Text()), "FPS: ...");
  // Two seconds of 90 frames and 45 presents a second.
  for (int i = 1; i <= 180; ++i) {
    rates.CountFrame();
    if (i % 2 == 0) rates.CountPresent(start + microseconds(i * 1'000'000 / 90));
    if (i == 90) {
      EXPECT_EQ(std::string(rates.Text()), "FPS: 90.0 frames/s, 45.0 shown/s");
    }
  }
  EXPECT_EQ(std::string(rates.Text()), "FPS: 90.0 frames/s, 45.0 shown/s");
  EXPECT_EQ(rates.Frames(), 180);
  EXPECT_EQ(rates.Presents(), 90);
  EXPECT_DOUBLE_EQ(rates.Seconds(start + std::chrono::seconds(2)), 2.0);
}

}  // namespace
