// The hack's frame loop: the saver's steps and presents, with a pause
// between frames, until a stop signal or the window's end.
#pragma once

#include <cstdint>

#include "effects/DrawRegion.h"
#include "platform/linux/Backend.h"
#include "settings/Settings.h"

struct HackRun {
  DrawRegion region;  // where the steps sample, as the saver's loop has it
  Settings settings;
  int64_t delayMicroseconds = 10000;
  bool showFrameRate = false;
};

// Captures the picture (from the screen source), then frame after frame
// runs settings.nbCycles steps in blocks, presents, draws the frame rate
// when asked and waits. Ends once a stop is requested or the target has
// gone; the picture's surfaces go back before it returns.
void RunHackLoop(platform::Backend& backend, const HackRun& run);
