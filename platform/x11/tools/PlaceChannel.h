// An 8-bit colour channel scaled into a TrueColor visual's mask, for the
// probes and benchmarks that paint pictures of their own with Xlib.
#pragma once

#include <bit>

namespace platform::x11::tools {

inline unsigned long PlaceChannel(unsigned value, unsigned long mask) {
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                         : static_cast<unsigned long>(value) >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace platform::x11::tools
