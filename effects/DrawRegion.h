// The area the effects work in, in screen coordinates.
#pragma once

#include <cstdint>

struct DrawRegion {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool preview = false;
};
