/*
 * Computes one step's new colour from five packed pixels. EffectKernel regroups them by channel
 * with ChannelAt, then its switch turns the run-time effect number into the template argument that
 * selects the arithmetic in Kernel. The floating-point forms stand apart from that path.
 */
#include "effects/EffectKernel.h"

#include <cmath>

namespace kernel {

int BlackScreen(int average) {
  return static_cast<int>(std::trunc(static_cast<double>(average) * 0.9090909090909091));
}

// Can exceed a byte: average 255 gives 283, which would pack as 27; averages from 231 up wrap.
int HyperZarb(int average) {
  return static_cast<int>(std::trunc(static_cast<double>(average) * 1.1111111111111112));
}

// With centre 100 and mean 50 the pull is 5, giving 95.
int DeepSea(int centre, int mean) {
  const double p = centre;
  const double pull = (p - static_cast<double>(mean)) * 0.1;
  return static_cast<int>(std::trunc(p - pull));
}

// Can go negative: centre 0 and mean 255 give -25.5, truncated to -25, not -26.
int Marbre(int centre, int mean) {
  const double tenth = static_cast<double>(mean) * 0.1;
  return static_cast<int>(std::trunc(static_cast<double>(centre) - tenth));
}

}  // namespace kernel

namespace {

// Argument order must match Channel's fields, since the aggregate is filled by position.
kernel::Channel ChannelAt(int shift, PackedColour p, PackedColour r, PackedColour l, PackedColour d,
                          PackedColour u) {
  auto at = [shift](PackedColour colour) { return (colour >> shift) & 0xFFu; };
  return kernel::Channel{at(p), at(r), at(l), at(d), at(u)};
}

template <int kEffect>
PackedColour Kernel(const kernel::Channel& red, const kernel::Channel& green,
                    const kernel::Channel& blue) {
  // Handled apart because each output channel needs another channel's average.
  if constexpr (kEffect == 4) {
    const kernel::Rgb rotated = kernel::RotateChannels(red, green, blue);
    return PackColour(rotated.red, rotated.green, rotated.blue);
  }
  // Wrapping happens in PackColour.
  return PackColour(kernel::NewChannel<kEffect>(red), kernel::NewChannel<kEffect>(green),
                    kernel::NewChannel<kEffect>(blue));
}

}  // namespace

PackedColour EffectKernel(int numEffect, PackedColour p, PackedColour r, PackedColour l,
                          PackedColour d, PackedColour u) {
  const kernel::Channel red = ChannelAt(0, p, r, l, d, u);
  const kernel::Channel green = ChannelAt(8, p, r, l, d, u);
  const kernel::Channel blue = ChannelAt(16, p, r, l, d, u);
  switch (numEffect) {
    case 0:
      return Kernel<0>(red, green, blue);
    case 1:
      return Kernel<1>(red, green, blue);
    case 2:
      return Kernel<2>(red, green, blue);
    case 3:
      return Kernel<3>(red, green, blue);
    case 4:
      return Kernel<4>(red, green, blue);
    case 5:
      return Kernel<5>(red, green, blue);
    case 6:
      return Kernel<6>(red, green, blue);
    case 7:
      return Kernel<7>(red, green, blue);
    default:
      return p;
  }
}
