// The refresh rate a window is shown at: a mode's timings into Hz (doubled
// and interlaced lines, servers without timings) and the monitor that
// shows most of the window.
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/MonitorRefresh.h"

namespace {

using platform::x11::ModeRefreshHz;
using platform::x11::MonitorMode;
using platform::x11::RefreshHzUnder;

// Checks the rate worked out from a mode's dot clock and line totals, and which monitor's rate
// counts for a window. Mode builds the monitors for both tables. Rates are compared within 0.01 Hz
// because they need not be whole: 592000000 / (2720 * 1511) is about 144.04.
MonitorMode Mode(RECT rect, uint64_t dotClock, unsigned hTotal, unsigned vTotal,
                 bool doubleScan = false, bool interlace = false) {
  MonitorMode mode;
  mode.rect = rect;
  mode.dotClock = dotClock;
  mode.hTotal = hTotal;
  mode.vTotal = vTotal;
  mode.doubleScan = doubleScan;
  mode.interlace = interlace;
  return mode;
}

TEST(MonitorRefreshTest, ModeTimingsGiveTheRate) {
  const RECT screen{0, 0, 1920, 1080};
  // Interlace doubles the quotient: 74250000 / (2200 * 1125) is 30, so the rate is 60. Doubled
  // lines halve it: 25175000 / (800 * 525) is 59.94, so the rate is 29.97. A zero clock or zero
  // totals must give 0.
  const struct {
    const char* name;
    MonitorMode mode;
    double hz;
  } cases[] = {
      {"1080p60 (CEA)", Mode(screen, 148'500'000, 2200, 1125), 60.0},
      {"1080p59.94", Mode(screen, 148'351'648, 2200, 1125), 59.94},
      {"2160p60 (CEA)", Mode(screen, 594'000'000, 4400, 2250), 60.0},
      {"1440p144", Mode(screen, 592'000'000, 2720, 1511), 144.04},
      {"1080i (two fields a frame)", Mode(screen, 74'250'000, 2200, 1125, false, true), 60.0},
      {"doubled lines", Mode(screen, 25'175'000, 800, 525, true), 29.97},
      {"no clock (Xvfb)", Mode(screen, 0, 1920, 1080), 0.0},
      {"no totals", Mode(screen, 148'500'000, 0, 0), 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ModeRefreshHz(c.mode), c.hz, 0.01) << c.name;
  }
}

TEST(MonitorRefreshTest, TheMonitorShowingMostOfTheWindowCounts) {
  // Side by side: a 60 Hz monitor on the left, a 144 Hz one on the right.
  const std::vector<MonitorMode> monitors = {
      Mode({0, 0, 1920, 1080}, 148'500'000, 2200, 1125),
      Mode({1920, 0, 4480, 1440}, 592'000'000, 2720, 1511),
  };
  // The shared area decides: the window from 1800 to 2600 has 120 columns on the left monitor and
  // 680 on the right. A window that shares no area with a monitor gets 0.
  const struct {
    const char* name;
    RECT window;
    double hz;
  } cases[] = {
      {"inside the left", {100, 100, 900, 700}, 60.0},
      {"inside the right", {2000, 100, 2800, 700}, 144.04},
      {"mostly right", {1800, 0, 2600, 600}, 144.04},
      {"mostly left", {1000, 0, 2000, 600}, 60.0},
      {"the whole screen (the right is larger)", {0, 0, 4480, 1440}, 144.04},
      {"off every monitor", {5000, 0, 5100, 100}, 0.0},
      {"empty", {100, 100, 100, 100}, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(RefreshHzUnder(c.window, monitors), c.hz, 0.01) << c.name;
  }
  // An empty monitor list also gives 0.
  EXPECT_EQ(RefreshHzUnder({0, 0, 100, 100}, {}), 0.0);
}

}  // namespace
