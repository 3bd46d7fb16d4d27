// BACKEND      wayland: the desktop picture's layout.
// SUPPORTS     any number of outputs at any logical positions (negative
//              ones too), integer and fractional scales, gaps.
// LIMITATIONS  parts are not resampled: an output's pixels are its own.
// DEPENDS      the standard library.
#include "platform/wayland/WaylandLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace platform::wayland {
namespace {

bool HasSize(const OutputGeometry& output) {
  return output.width > 0 && output.height > 0 && output.pixelWidth > 0 && output.pixelHeight > 0;
}

double Ratio(const OutputGeometry& output) {
  return std::max(static_cast<double>(output.pixelWidth) / output.width,
                  static_cast<double>(output.pixelHeight) / output.height);
}

int32_t Scaled(int64_t logical, double scale) {
  return static_cast<int32_t>(std::lround(static_cast<double>(logical) * scale));
}

}  // namespace

PictureRect PlaceInLayout(const Layout& layout, const OutputGeometry& output) {
  if (!HasSize(output)) return PictureRect{};
  return PictureRect{Scaled(int64_t{output.x} - layout.originX, layout.scale),
                     Scaled(int64_t{output.y} - layout.originY, layout.scale), output.pixelWidth,
                     output.pixelHeight};
}

Layout PlanLayout(const std::vector<OutputGeometry>& outputs) {
  Layout layout;
  double scale = 0.0;
  int32_t left = INT32_MAX;
  int32_t top = INT32_MAX;
  for (const OutputGeometry& output : outputs) {
    if (!HasSize(output)) continue;
    scale = std::max(scale, Ratio(output));
    left = std::min(left, output.x);
    top = std::min(top, output.y);
  }
  if (scale == 0.0) {
    layout.parts.resize(outputs.size());
    return layout;
  }
  // Integer scales stay exact.
  if (std::fabs(scale - std::round(scale)) < 1e-6) scale = std::round(scale);
  layout.scale = scale;
  layout.originX = left;
  layout.originY = top;
  for (const OutputGeometry& output : outputs) {
    const PictureRect part = PlaceInLayout(layout, output);
    layout.parts.push_back(part);
    layout.width = std::max(layout.width, part.x + part.width);
    layout.height = std::max(layout.height, part.y + part.height);
  }
  return layout;
}

}  // namespace platform::wayland
