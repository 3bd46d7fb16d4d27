#include "effects/EffectKernel.h"

#include <cmath>

namespace kernel {

int BlackScreen(int average) {
  return static_cast<int>(std::trunc(static_cast<double>(average) * 0.9090909090909091));
}

int HyperZarb(int average) {
  return static_cast<int>(std::trunc(static_cast<double>(average) * 1.1111111111111112));
}

int DeepSea(int centre, int mean) {
  const double p = centre;
  const double pull = (p - static_cast<double>(mean)) * 0.1;
  return static_cast<int>(std::trunc(p - pull));
}

int Marbre(int centre, int mean) {
  const double tenth = static_cast<double>(mean) * 0.1;
  return static_cast<int>(std::trunc(static_cast<double>(centre) - tenth));
}

}  // namespace kernel

namespace {

// One channel's five values: the centre, then right, left, lower, upper.
struct Channel {
  int p, r, l, d, u;

  int Average() const { return (p + r + l + d + u) / 5; }
  int NeighbourMean() const { return (r + l + d + u) / 4; }
};

Channel ChannelAt(int shift, PackedColour p, PackedColour r, PackedColour l, PackedColour d,
                  PackedColour u) {
  auto at = [shift](PackedColour colour) { return static_cast<int>((colour >> shift) & 0xFF); };
  return Channel{at(p), at(r), at(l), at(d), at(u)};
}

// Effects other than 4, which mixes channels. Wrapping happens in PackColour.
// The integer forms keep the result independent of the compiler's
// floating-point code (x87 extended precision would change kernels 2, 6, 7).
int NewChannel(int numEffect, const Channel& c) {
  switch (numEffect) {
    case 0:
      return c.Average();
    case 1:
      return c.Average() - 1;
    case 2:
      return kernel::BlackScreenInteger(c.Average());
    case 3:
      return kernel::HyperZarbInteger(c.Average());
    case 5:
      return c.p - c.NeighbourMean();
    case 6:
      return kernel::DeepSeaInteger(c.p, c.NeighbourMean());
    case 7:
      return kernel::MarbreInteger(c.p, c.NeighbourMean());
    default:
      return c.p;
  }
}

}  // namespace

PackedColour EffectKernel(int numEffect, PackedColour p, PackedColour r, PackedColour l,
                          PackedColour d, PackedColour u) {
  if (!IsKnownEffect(numEffect)) return p;
  const Channel red = ChannelAt(0, p, r, l, d, u);
  const Channel green = ChannelAt(8, p, r, l, d, u);
  const Channel blue = ChannelAt(16, p, r, l, d, u);
  if (numEffect == 4) {
    // Averages with the channels rotated: red takes green's, green blue's, blue red's.
    return PackColour(green.Average(), blue.Average(), red.Average());
  }
  return PackColour(NewChannel(numEffect, red), NewChannel(numEffect, green),
                    NewChannel(numEffect, blue));
}
