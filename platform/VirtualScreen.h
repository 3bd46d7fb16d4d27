// The virtual screen: the bounding box of every monitor, in the coordinates
// that the cursor, windows and the screen's device context use. Its origin
// is negative where a monitor stands left of or above the primary one; a
// system with a single screen (the X root, the page's canvas) puts it at
// (0, 0). Parts of the box that no monitor shows are never seen.
#pragma once

#include <cstdint>

#include "platform/Win32.h"

namespace platform {

struct ScreenArea {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

inline ScreenArea MeasureVirtualScreen() {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
          GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

}  // namespace platform
