// The four user settings, loaded at every start and stored per user.
#pragma once

#include <cstdint>

struct Settings {
  int32_t threshold = 20;   // mouse movement tolerated between two mouse-move messages
  int32_t numEffect = 0;    // effect kernel, 0 ... 7
  int32_t nbCycles = 5000;  // effect steps per frame
  int32_t isFull = 0;       // non-zero paints the whole 3 x 3 block
};

// The process-wide settings.
extern Settings g_settings;
