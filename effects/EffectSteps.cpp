#include "effects/EffectSteps.h"

#include <cstddef>
#include <cstring>

#include "effects/EffectKernel.h"
#include "effects/EffectStep.h"
#include "effects/Random.h"

namespace {

// Steps whose rows are prefetched before they run. A step's loads miss the
// caches almost always, so enough of them must be on their way at once.
constexpr int kLookahead = 16;

// r mod d for the generator's numbers (below 2^15) without a division:
// with 2^l >= d and m = ceil(2^(15+l) / d), floor(r m / 2^(15+l)) is
// floor(r / d) for every such r (the error r (m d - 2^(15+l)) / (d 2^(15+l))
// stays below 1/d).
class GeneratorModulo {
 public:
  explicit GeneratorModulo(uint32_t divisor) : divisor_(divisor) {
    int l = 0;
    while ((uint64_t{1} << l) < divisor) ++l;
    shift_ = 15 + l;
    multiplier_ = ((uint64_t{1} << shift_) + divisor - 1) / divisor;
  }
  uint32_t operator()(uint32_t r) const {
    const uint32_t quotient = static_cast<uint32_t>((r * multiplier_) >> shift_);
    return r - quotient * divisor_;
  }

 private:
  uint32_t divisor_;
  uint64_t multiplier_;
  int shift_;
};

struct Position {
  int64_t x;
  int64_t y;
};

// Everything a run of steps needs, fixed for the run.
struct StepContext {
  CMyScreenImage* image;
  CMyScreenImage::Planes planes;
  int pictureWidth;
  int pictureHeight;
  int64_t x0;
  int64_t y0;
  GeneratorModulo columns;
  GeneratorModulo rows;
  Settings settings;

  Position Draw(uint32_t& state) const {
    const int64_t x = x0 + columns(static_cast<uint32_t>(effects::NextRand(state)));
    const int64_t y = y0 + rows(static_cast<uint32_t>(effects::NextRand(state)));
    return {x, y};
  }
  // The whole 3 x 3 block lies inside the picture: no clamping, no skipped write.
  bool Inside(const Position& at) const {
    return at.x >= 1 && at.x <= pictureWidth - 2 && at.y >= 1 && at.y <= pictureHeight - 2;
  }
  ptrdiff_t BitsOffset(const Position& at) const {
    return static_cast<ptrdiff_t>(pictureHeight - 1 - at.y) * planes.stride +
           3 * static_cast<ptrdiff_t>(at.x);
  }
  ptrdiff_t SurfaceOffset(const Position& at) const {
    return static_cast<ptrdiff_t>(at.y) * planes.surfacePitch + static_cast<ptrdiff_t>(at.x);
  }
};

// A hint only, so an address beyond the picture (a step at its edge) is fine
// to name; it is formed without pointer arithmetic outside the buffer.
// Always inlined: the compiler takes a function holding nothing but
// prefetches for one without effect and drops its calls.
[[gnu::always_inline]] inline void PrefetchAt(const void* base, ptrdiff_t offset) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) +
                                                   static_cast<uintptr_t>(offset)),
                     1);
}

template <bool kSurface>
[[gnu::always_inline]] inline void PrefetchStep(const StepContext& c, const Position& at) {
  const ptrdiff_t centre = c.BitsOffset(at);
  const ptrdiff_t stride = c.planes.stride;
  for (int row = -1; row <= 1; ++row) {
    PrefetchAt(c.planes.bits, centre + row * stride - 3);
    PrefetchAt(c.planes.bits, centre + row * stride + 5);
  }
  if constexpr (kSurface) {
    const ptrdiff_t pixel = c.SurfaceOffset(at);
    const ptrdiff_t pitch = c.planes.surfacePitch;
    for (int row = -1; row <= 1; ++row) {
      PrefetchAt(c.planes.surface, 4 * (pixel + row * pitch - 1));
      PrefetchAt(c.planes.surface, 4 * (pixel + row * pitch + 1));
    }
  }
}

// One channel's five bytes: the centre, then right, left, lower, upper.
struct Channel {
  unsigned p, r, l, d, u;
  unsigned Average() const { return (p + r + l + d + u) / 5; }
  unsigned NeighbourMean() const { return (r + l + d + u) / 4; }
};

// The kernels of EffectKernel, on one channel (effect 4 mixes channels and
// is done by the caller). The low 8 bits are the new byte.
template <int kEffect>
int NewChannel(const Channel& c) {
  const int average = static_cast<int>(c.Average());
  const int p = static_cast<int>(c.p);
  if constexpr (kEffect == 0) return average;
  if constexpr (kEffect == 1) return average - 1;
  if constexpr (kEffect == 2) return kernel::BlackScreenInteger(average);
  if constexpr (kEffect == 3) return kernel::HyperZarbInteger(average);
  if constexpr (kEffect == 5) return p - static_cast<int>(c.NeighbourMean());
  if constexpr (kEffect == 6) return kernel::DeepSeaInteger(p, static_cast<int>(c.NeighbourMean()));
  if constexpr (kEffect == 7) return kernel::MarbreInteger(p, static_cast<int>(c.NeighbourMean()));
  return p;
}

// The step at a position whose block lies inside the picture, on the
// buffer's bytes directly: byte 0 is blue, 1 green, 2 red.
template <int kEffect, bool kFull, bool kSurface>
void StepInside(const StepContext& c, const Position& at) {
  unsigned char* centre = c.planes.bits + c.BitsOffset(at);
  const ptrdiff_t stride = c.planes.stride;
  unsigned char* upper = centre + stride;  // rows are stored bottom-up
  unsigned char* lower = centre - stride;
  Channel channels[3];
  for (int k = 0; k < 3; ++k) {
    channels[k] = Channel{centre[k], centre[3 + k], centre[k - 3], lower[k], upper[k]};
  }
  unsigned char colour[3];
  if constexpr (kEffect == 4) {
    // New red takes green's average, new green blue's, new blue red's.
    colour[0] = static_cast<unsigned char>(channels[2].Average());
    colour[1] = static_cast<unsigned char>(channels[0].Average());
    colour[2] = static_cast<unsigned char>(channels[1].Average());
  } else {
    for (int k = 0; k < 3; ++k) colour[k] = static_cast<unsigned char>(NewChannel<kEffect>(channels[k]));
  }

  unsigned char row[9];
  for (int i = 0; i < 9; i += 3) std::memcpy(row + i, colour, 3);
  std::memcpy(centre - 3, row, 9);
  if constexpr (kFull) {
    std::memcpy(upper - 3, row, 9);
    std::memcpy(lower - 3, row, 9);
  } else {
    std::memcpy(upper, colour, 3);
    std::memcpy(lower, colour, 3);
  }
  if constexpr (kSurface) {
    const uint32_t pixel = static_cast<uint32_t>(colour[0]) |
                           (static_cast<uint32_t>(colour[1]) << 8) |
                           (static_cast<uint32_t>(colour[2]) << 16) | c.planes.surfaceFill;
    uint32_t* middle = c.planes.surface + c.SurfaceOffset(at);
    const ptrdiff_t pitch = c.planes.surfacePitch;
    middle[-1] = middle[0] = middle[1] = pixel;
    if constexpr (kFull) {
      middle[-pitch - 1] = middle[-pitch] = middle[-pitch + 1] = pixel;
      middle[pitch - 1] = middle[pitch] = middle[pitch + 1] = pixel;
    } else {
      middle[-pitch] = pixel;
      middle[pitch] = pixel;
    }
  }
}

// Positions are drawn kLookahead steps before they run and their rows
// prefetched then; the loads and stores themselves still happen in step
// order, so a step sees every write of the steps before it.
template <int kEffect, bool kFull, bool kSurface>
void RunSteps(const StepContext& c, uint32_t& state, int32_t count) {
  Position ahead[kLookahead];
  const int32_t primed = count < kLookahead ? count : kLookahead;
  for (int32_t i = 0; i < primed; ++i) {
    ahead[i] = c.Draw(state);
    PrefetchStep<kSurface>(c, ahead[i]);
  }
  for (int32_t i = 0; i < count; ++i) {
    Position& slot = ahead[i % kLookahead];
    const Position at = slot;
    if (i + kLookahead < count) {
      slot = c.Draw(state);
      PrefetchStep<kSurface>(c, slot);
    }
    if (c.Inside(at)) {
      StepInside<kEffect, kFull, kSurface>(c, at);
    } else {
      EffectStepAt(*c.image, at.x, at.y, c.settings);
    }
  }
}

template <int kEffect>
void RunKernel(const StepContext& c, uint32_t& state, int32_t count) {
  const bool full = c.settings.isFull != 0;
  const bool surface = c.planes.surface != nullptr;
  if (full) {
    if (surface) RunSteps<kEffect, true, true>(c, state, count);
    else RunSteps<kEffect, true, false>(c, state, count);
  } else {
    if (surface) RunSteps<kEffect, false, true>(c, state, count);
    else RunSteps<kEffect, false, false>(c, state, count);
  }
}

}  // namespace

void RunEffectSteps(CMyScreenImage& image, const DrawRegion& region, const Settings& settings,
                    int32_t count) {
  if (count <= 0 || region.width <= 0 || region.height <= 0) return;
  uint32_t state = effects::RandState();
  if (!IsKnownEffect(settings.numEffect) || image.PictureWidth() <= 0 ||
      image.PictureHeight() <= 0) {
    // Such steps only draw their numbers.
    for (int32_t i = 0; i < count; ++i) {
      effects::NextRand(state);
      effects::NextRand(state);
    }
    effects::SetRandState(state);
    return;
  }
  const StepContext context{&image,
                            image.WritablePlanes(),
                            image.PictureWidth(),
                            image.PictureHeight(),
                            region.x0,
                            region.y0,
                            GeneratorModulo(static_cast<uint32_t>(region.width)),
                            GeneratorModulo(static_cast<uint32_t>(region.height)),
                            settings};
  switch (settings.numEffect) {
    case 0: RunKernel<0>(context, state, count); break;
    case 1: RunKernel<1>(context, state, count); break;
    case 2: RunKernel<2>(context, state, count); break;
    case 3: RunKernel<3>(context, state, count); break;
    case 4: RunKernel<4>(context, state, count); break;
    case 5: RunKernel<5>(context, state, count); break;
    case 6: RunKernel<6>(context, state, count); break;
    case 7: RunKernel<7>(context, state, count); break;
  }
  effects::SetRandState(state);
}
