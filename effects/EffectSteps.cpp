#include "effects/EffectSteps.h"

#include <cstddef>
#include <cstring>

#include "effects/EffectKernel.h"
#include "effects/EffectStep.h"
#include "effects/GeneratorModulo.h"
#include "effects/Random.h"

namespace {

// Steps whose rows are prefetched before they run. A step's loads miss the
// caches almost always, so enough of them must be on their way at once.
constexpr int kLookahead = 32;

struct Position {
  int64_t x;
  int64_t y;
};

// Where the picture lives, as the steps see it: pixel (x, y) starts at
// origin + y * down + size * x, whether in the buffer (3 bytes a pixel,
// rows bottom-up, so `down` is negative) or in a lent surface (one 32-bit
// word a pixel, rows top-down).
struct Grid {
  unsigned char* origin;
  ptrdiff_t down;
  uint32_t fill;
};

// The buffer's pixels: bytes blue, green, red.
struct BufferPixels {
  static constexpr int kSize = 3;
  static void Load(const unsigned char* pixel, unsigned channels[3]) {
    for (int k = 0; k < 3; ++k) channels[k] = pixel[k];
  }
  static void Store(unsigned char* pixel, const unsigned char colour[3], uint32_t /*fill*/) {
    std::memcpy(pixel, colour, 3);
  }
};

// A surface's pixels: native 32-bit words, blue in bits 0-7, green 8-15,
// red 16-23, the rest ignored on reading and `fill` on writing.
struct SurfacePixels {
  static constexpr int kSize = 4;
  static uint32_t Word(const unsigned char* pixel) {
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    return word;
  }
  static void Load(const unsigned char* pixel, unsigned channels[3]) {
    const uint32_t word = Word(pixel);
    for (int k = 0; k < 3; ++k) channels[k] = (word >> (8 * k)) & 0xFFu;
  }
  static void Store(unsigned char* pixel, const unsigned char colour[3], uint32_t fill) {
    const uint32_t word = static_cast<uint32_t>(colour[0]) |
                          (static_cast<uint32_t>(colour[1]) << 8) |
                          (static_cast<uint32_t>(colour[2]) << 16) | fill;
    std::memcpy(pixel, &word, 4);
  }
};

// Everything a run of steps needs, fixed for the run.
struct StepContext {
  CMyScreenImage* image;
  Grid grid;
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
  template <class Pixels>
  ptrdiff_t Offset(const Position& at) const {
    return static_cast<ptrdiff_t>(at.y) * grid.down + Pixels::kSize * static_cast<ptrdiff_t>(at.x);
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

// The first and last byte of the three rows the step at `at` touches.
template <class Pixels>
[[gnu::always_inline]] inline void PrefetchStep(const StepContext& c, const Position& at) {
  const ptrdiff_t centre = c.Offset<Pixels>(at);
  for (int row = -1; row <= 1; ++row) {
    PrefetchAt(c.grid.origin, centre + row * c.grid.down - Pixels::kSize);
    PrefetchAt(c.grid.origin, centre + row * c.grid.down + 2 * Pixels::kSize - 1);
  }
}

// One channel's five values: the centre, then right, left, lower, upper.
struct Channel {
  unsigned p, r, l, d, u;
  unsigned Average() const { return (p + r + l + d + u) / 5; }
  unsigned NeighbourMean() const { return (r + l + d + u) / 4; }
};

// The kernels of EffectKernel, on one channel (effect 4 mixes channels and
// is done by the caller). The low 8 bits are the new value.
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
// pixels where they live. Channel 0 is blue, 1 green, 2 red.
// Returns the new colour as a surface pixel.
template <int kEffect, bool kFull, class Pixels>
uint32_t StepInside(const StepContext& c, const Position& at) {
  constexpr int kSize = Pixels::kSize;
  unsigned char* centre = c.grid.origin + c.Offset<Pixels>(at);
  unsigned char* lower = centre + c.grid.down;
  unsigned char* upper = centre - c.grid.down;
  unsigned p[3], r[3], l[3], d[3], u[3];
  Pixels::Load(centre, p);
  Pixels::Load(centre + kSize, r);
  Pixels::Load(centre - kSize, l);
  Pixels::Load(lower, d);
  Pixels::Load(upper, u);
  Channel channels[3];
  for (int k = 0; k < 3; ++k) channels[k] = Channel{p[k], r[k], l[k], d[k], u[k]};
  unsigned char colour[3];
  if constexpr (kEffect == 4) {
    // New red takes green's average, new green blue's, new blue red's.
    colour[0] = static_cast<unsigned char>(channels[2].Average());
    colour[1] = static_cast<unsigned char>(channels[0].Average());
    colour[2] = static_cast<unsigned char>(channels[1].Average());
  } else {
    for (int k = 0; k < 3; ++k)
      colour[k] = static_cast<unsigned char>(NewChannel<kEffect>(channels[k]));
  }

  const uint32_t fill = c.grid.fill;
  for (int dx = -1; dx <= 1; ++dx) Pixels::Store(centre + dx * kSize, colour, fill);
  if constexpr (kFull) {
    for (int dx = -1; dx <= 1; ++dx) {
      Pixels::Store(upper + dx * kSize, colour, fill);
      Pixels::Store(lower + dx * kSize, colour, fill);
    }
  } else {
    Pixels::Store(upper, colour, fill);
    Pixels::Store(lower, colour, fill);
  }
  return static_cast<uint32_t>(colour[0]) | (static_cast<uint32_t>(colour[1]) << 8) |
         (static_cast<uint32_t>(colour[2]) << 16) | fill;
}

// Positions are drawn kLookahead steps before they run and their rows
// prefetched then; the loads and stores themselves still happen in step
// order, so a step sees every write of the steps before it.
template <int kEffect, bool kFull, class Pixels>
void RunSteps(const StepContext& c, uint32_t& state, int32_t count) {
  Position ahead[kLookahead];
  const int32_t primed = count < kLookahead ? count : kLookahead;
  for (int32_t i = 0; i < primed; ++i) {
    ahead[i] = c.Draw(state);
    PrefetchStep<Pixels>(c, ahead[i]);
  }
  for (int32_t i = 0; i < count; ++i) {
    Position& slot = ahead[i % kLookahead];
    const Position at = slot;
    if (i + kLookahead < count) {
      slot = c.Draw(state);
      PrefetchStep<Pixels>(c, slot);
    }
    if (c.Inside(at)) {
      const uint32_t written = StepInside<kEffect, kFull, Pixels>(c, at);
      if constexpr (Pixels::kSize == 4) {
        c.image->NoteChange(static_cast<int>(at.x), static_cast<int>(at.y),
                            kFull ? CMyScreenImage::kBlockChanged : CMyScreenImage::kPlusChanged,
                            written);
      }
    } else {
      EffectStepAt(*c.image, at.x, at.y, c.settings);
    }
  }
}

template <int kEffect>
void RunKernel(const StepContext& c, bool surface, uint32_t& state, int32_t count) {
  const bool full = c.settings.isFull != 0;
  if (full) {
    if (surface)
      RunSteps<kEffect, true, SurfacePixels>(c, state, count);
    else
      RunSteps<kEffect, true, BufferPixels>(c, state, count);
  } else {
    if (surface)
      RunSteps<kEffect, false, SurfacePixels>(c, state, count);
    else
      RunSteps<kEffect, false, BufferPixels>(c, state, count);
  }
}

// The picture as the steps address it.
Grid GridOf(CMyScreenImage& image) {
  const CMyScreenImage::Planes planes = image.WritablePlanes();
  if (planes.surface != nullptr) {
    return Grid{reinterpret_cast<unsigned char*>(planes.surface),
                planes.surfacePitch * static_cast<ptrdiff_t>(sizeof(uint32_t)), planes.surfaceFill};
  }
  // Row 0, the top one, is the buffer's last.
  return Grid{planes.bits + static_cast<ptrdiff_t>(image.PictureHeight() - 1) * planes.stride,
              -planes.stride, 0};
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
  const bool surface = image.WritablePlanes().surface != nullptr;
  const StepContext context{&image,
                            GridOf(image),
                            image.PictureWidth(),
                            image.PictureHeight(),
                            region.x0,
                            region.y0,
                            GeneratorModulo(static_cast<uint32_t>(region.width)),
                            GeneratorModulo(static_cast<uint32_t>(region.height)),
                            settings};
  switch (settings.numEffect) {
    case 0:
      RunKernel<0>(context, surface, state, count);
      break;
    case 1:
      RunKernel<1>(context, surface, state, count);
      break;
    case 2:
      RunKernel<2>(context, surface, state, count);
      break;
    case 3:
      RunKernel<3>(context, surface, state, count);
      break;
    case 4:
      RunKernel<4>(context, surface, state, count);
      break;
    case 5:
      RunKernel<5>(context, surface, state, count);
      break;
    case 6:
      RunKernel<6>(context, surface, state, count);
      break;
    case 7:
      RunKernel<7>(context, surface, state, count);
      break;
  }
  effects::SetRandState(state);
}
