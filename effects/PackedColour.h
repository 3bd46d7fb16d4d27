// One pixel's colour as the system's COLORREF holds it: red in bits 0-7,
// green in 8-15, blue in 16-23, bits 24-31 zero.
#pragma once

#include <cstdint>

typedef uint32_t PackedColour;

constexpr int RedOf(PackedColour colour) { return static_cast<int>(colour & 0xFF); }
constexpr int GreenOf(PackedColour colour) { return static_cast<int>((colour >> 8) & 0xFF); }
constexpr int BlueOf(PackedColour colour) { return static_cast<int>((colour >> 16) & 0xFF); }

// Keeps the low 8 bits of each channel: results outside 0 ... 255 wrap.
constexpr PackedColour PackColour(int red, int green, int blue) {
  return static_cast<PackedColour>(red & 0xFF) | (static_cast<PackedColour>(green & 0xFF) << 8) |
         (static_cast<PackedColour>(blue & 0xFF) << 16);
}
