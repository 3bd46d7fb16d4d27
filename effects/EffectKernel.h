// The eight per-step colour computations. Each works on the three 8-bit
// channels separately, from the centre pixel and its four direct neighbours.
#pragma once

#include "effects/ChannelKernels.h"
#include "effects/PackedColour.h"

constexpr int kEffectCount = 8;

constexpr bool IsKnownEffect(int numEffect) { return 0 <= numEffect && numEffect < kEffectCount; }

// The new colour of the centre P given its right, left, lower and upper
// neighbours. Depends on nothing but its arguments. An unknown effect
// returns P unchanged (the effect step does not paint it at all).
PackedColour EffectKernel(int numEffect, PackedColour p, PackedColour r, PackedColour l,
                          PackedColour d, PackedColour u);

namespace kernel {

// The floating-point channel forms, as the saver defines them:
// doubles, every operation rounded to double (the build forbids contraction
// into fused multiply-adds), truncation toward zero. Results before wrapping.
// The kernels use the integer forms of effects/ChannelKernels.h, equal to
// these for every operand.
int BlackScreen(int average);       // effect 2: average x 10/11
int HyperZarb(int average);         // effect 3: average x 10/9
int DeepSea(int centre, int mean);  // effect 6: a tenth of the way to the mean
int Marbre(int centre, int mean);   // effect 7: less a tenth of the mean

}  // namespace kernel
