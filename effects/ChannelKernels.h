// The one home of what the single step (EffectKernel), the batch
// (RunEffectSteps) and the picture's surfaces (CMyScreenImage) must agree
// on: the per-channel kernels and effect 4's rotation of the channels; the
// surface word they read and write is pixels/SurfaceWord.h's.
#pragma once

#include <cstdint>

#include "pixels/SurfaceWord.h"

namespace kernel {

// One channel's five values: the centre, then right, left, lower, upper.
// Unsigned: the values are 0 ... 255, and unsigned division is the cheaper.
struct Channel {
  unsigned p, r, l, d, u;
  constexpr unsigned Average() const { return (p + r + l + d + u) / 5; }
  constexpr unsigned NeighbourMean() const { return (r + l + d + u) / 4; }
};

// Integer forms of the floating-point kernels 2, 3, 6 and 7, equal to them
// for every operand in 0 ... 255 (EffectKernel.h has the floating-point
// forms); the kernels use these, so that no compiler's floating-point code
// (x87 extended precision) can change a result.
constexpr int BlackScreenInteger(int average) { return average * 10 / 11; }
constexpr int HyperZarbInteger(int average) { return average * 10 / 9; }
constexpr int DeepSeaInteger(int centre, int mean) { return (9 * centre + mean) / 10; }
// C++ division truncates toward zero, as the floating-point form does.
constexpr int MarbreInteger(int centre, int mean) { return (10 * centre - mean) / 10; }

// The new value of one channel under effect kEffect (not 4, which mixes
// channels: RotateChannels); the low 8 bits are the channel, so that
// results outside 0 ... 255 wrap. Any other effect keeps the centre.
template <int kEffect>
constexpr int NewChannel(const Channel& c) {
  const int average = static_cast<int>(c.Average());
  const int p = static_cast<int>(c.p);
  if constexpr (kEffect == 0) return average;
  if constexpr (kEffect == 1) return average - 1;
  if constexpr (kEffect == 2) return BlackScreenInteger(average);
  if constexpr (kEffect == 3) return HyperZarbInteger(average);
  if constexpr (kEffect == 5) return p - static_cast<int>(c.NeighbourMean());
  if constexpr (kEffect == 6) return DeepSeaInteger(p, static_cast<int>(c.NeighbourMean()));
  if constexpr (kEffect == 7) return MarbreInteger(p, static_cast<int>(c.NeighbourMean()));
  return p;
}

struct Rgb {
  unsigned red, green, blue;
};

// Effect 4: the averages with the channels rotated: new red takes green's,
// new green blue's, new blue red's.
constexpr Rgb RotateChannels(const Channel& red, const Channel& green, const Channel& blue) {
  return Rgb{green.Average(), blue.Average(), red.Average()};
}

}  // namespace kernel
