// The desktop picture's layout: where each output's pixels lie in the one
// picture the saver melts. Plain types only, for tests.
//
// Outputs are placed by their logical positions in the compositor's layout,
// times the largest pixels-per-logical-unit ratio of any output (the
// picture's scale), each with its own pixels at their own size: every
// output shows its part one pixel for one pixel, no two parts overlap, and
// an output of a smaller scale leaves black beside its part. With one scale
// everywhere, the picture is the layout itself at that scale.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::wayland {

struct OutputGeometry {
  int32_t x = 0;  // logical position and size
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pixelWidth = 0;  // its pixels, as shown (its transform applied)
  int32_t pixelHeight = 0;
};

struct PictureRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct Layout {
  int32_t width = 0;  // the picture's size
  int32_t height = 0;
  double scale = 1.0;   // picture pixels per logical unit
  int32_t originX = 0;  // the layout's logical top-left corner
  int32_t originY = 0;
  std::vector<PictureRect> parts;  // one per output, in order
};

// The layout of these outputs; outputs with no size take no part (an empty
// rectangle) and no room.
Layout PlanLayout(const std::vector<OutputGeometry>& outputs);

// Where an output lies in a picture planned before it came.
PictureRect PlaceInLayout(const Layout& layout, const OutputGeometry& output);

}  // namespace platform::wayland
