// The hack's frame loop: the saver's steps at the pace --delay sets, and
// presents of the latest frame at most once per refresh of the monitor,
// until a stop signal or the window's end.
#pragma once

#include <cstdint>

#include "effects/DrawRegion.h"
#include "platform/x11/ForeignDisplay.h"
#include "settings/Settings.h"

struct HackRun {
  DrawRegion region;  // where the steps sample, as the saver's loop has it
  Settings settings;
  int64_t delayMicroseconds = 10000;
  bool showFrameRate = false;
  // The monitor's refresh rate (0: unknown), read before the loop so that
  // nothing stands between the picture shown first and the first frame.
  double refreshHz = 0;
  // Every frame shown, as fast as they come (a baseline for measurements).
  bool presentEveryFrame = false;
  // The run's frames, presents and seconds on stderr at its end.
  bool reportRates = false;
};

// Why the loop returned: a stop signal or the target's end, or a change of
// the target's size, after which the caller plans the picture again.
enum class HackLoopEnd { kEnded, kResized };

// Captures the picture from the target (and shows it shrunk into the
// window first when the region is a preview's), then frame after frame
// runs settings.nbCycles steps in blocks and waits the delay; the latest
// frame is presented (with the rates when asked) as soon as the monitor's
// refresh allows, during the wait or after the steps. Returns within a
// fraction of a second, between blocks or in the wait, once a stop is
// requested, the target has gone or it has changed size; the picture's
// surfaces go back before it returns.
HackLoopEnd RunHackLoop(platform::x11::ForeignTarget& target, const HackRun& run);
