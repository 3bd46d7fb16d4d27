// A surface pixel (platform/ScreenTransfer.h's PresentSurface) as one
// 32-bit word: the one pack and unpack that the effects' kernels, the
// picture's surfaces and the platform's row conversions share.
#pragma once

#include <cstdint>

// Channel 0 (blue) in bits 0-7, channel 1 (green) in 8-15, channel 2 (red)
// in 16-23, `fill` in the rest; read back from the channel bits only.
constexpr uint32_t SurfaceWord(unsigned blue, unsigned green, unsigned red, uint32_t fill) {
  return (blue & 0xFFu) | ((green & 0xFFu) << 8) | ((red & 0xFFu) << 16) | fill;
}
constexpr unsigned SurfaceChannel(uint32_t word, int channel) {
  return (word >> (8 * channel)) & 0xFFu;
}
