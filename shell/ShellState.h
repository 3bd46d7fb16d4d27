// The saver shell's process-wide state: set up by WinMain and the saver
// window, read by the frame loop and the window procedure, alive for the
// whole run.
#pragma once

#include <cstdint>

#include "effects/DrawRegion.h"
#include "platform/Win32.h"

constexpr int kShellTextSize = 100;

// Where the cursor stood at the last mouse move, in screen coordinates.
struct CursorRecord {
  int32_t x = 0;
  int32_t y = 0;
  bool recorded = false;  // set once the window has stored a position
};

extern HINSTANCE g_instance;
extern DrawRegion g_drawRegion;
extern char g_title[kShellTextSize];      // string 103, the window title
extern char g_className[kShellTextSize];  // string 109, also the error caption
extern CursorRecord g_cursor;
