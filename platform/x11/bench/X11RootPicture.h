// What the root window shows before a benchmark takes it as the desktop: a
// given picture as its background (a wallpaper, as a desktop would have),
// or plain black. Free of Xlib, so that the benchmarks need no X headers.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::x11::bench {

// The default screen's size; false without a display (DISPLAY).
bool RootSize(int* width, int* height);
// Makes `pixels` (top-down rows of 0x00RRGGBB, width x height) the root's
// background and repaints the root with it. False without a display, or on
// a screen that is not TrueColor.
bool ShowOnRoot(const std::vector<uint32_t>& pixels, int width, int height);
// The root's background black, and the root repainted with it.
bool ShowBlackRoot();

}  // namespace platform::x11::bench
