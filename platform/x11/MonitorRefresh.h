// Which refresh rate a window's pictures are shown at: that of the monitor
// (a RandR CRTC and its mode) that shows the largest part of the window.
// No X headers here: the unit tests take these as they are.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Win32.h"

namespace platform::x11 {

struct MonitorMode {
  RECT rect{};            // the CRTC's place on the screen
  uint64_t dotClock = 0;  // pixels a second; 0 on servers without real modes
  unsigned hTotal = 0;    // pixel clocks a line and lines a frame, blanking included
  unsigned vTotal = 0;
  bool doubleScan = false;
  bool interlace = false;
};

// The mode's refresh rate in Hz, 0 when it has no timings.
double ModeRefreshHz(const MonitorMode& mode);

// The rate of the monitor that shows most of `window` (the first such, on a
// tie), 0 when none shows any of it or that one's mode has no timings.
double RefreshHzUnder(const RECT& window, const std::vector<MonitorMode>& monitors);

}  // namespace platform::x11
