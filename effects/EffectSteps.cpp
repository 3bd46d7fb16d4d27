#include "effects/EffectSteps.h"

#include <cstddef>
#include <cstring>

#include "effects/ChannelKernels.h"
#include "effects/EffectKernel.h"
#include "effects/EffectStep.h"
#include "effects/GeneratorModulo.h"
#include "effects/Prefetch.h"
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

// A surface's pixels: native 32-bit surface words.
struct SurfacePixels {
  static constexpr int kSize = 4;
  static void Load(const unsigned char* pixel, unsigned channels[3]) {
    uint32_t word;
    std::memcpy(&word, pixel, 4);
    for (int k = 0; k < 3; ++k) channels[k] = SurfaceChannel(word, k);
  }
  static void Store(unsigned char* pixel, const unsigned char colour[3], uint32_t fill) {
    const uint32_t word = SurfaceWord(colour[0], colour[1], colour[2], fill);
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
  // The picture's screen presents only the tiles that changed: steps that
  // leave every pixel as it was are then not noted at all.
  bool marksTiles;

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

// The first and last byte of the three rows the step at `at` touches.
template <class Pixels>
[[gnu::always_inline]] inline void PrefetchStep(const StepContext& c, const Position& at) {
  const ptrdiff_t centre = c.Offset<Pixels>(at);
  for (int row = -1; row <= 1; ++row) {
    PrefetchAt(c.grid.origin, centre + row * c.grid.down - Pixels::kSize);
    PrefetchAt(c.grid.origin, centre + row * c.grid.down + 2 * Pixels::kSize - 1);
  }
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
  kernel::Channel channels[3];
  for (int k = 0; k < 3; ++k) channels[k] = kernel::Channel{p[k], r[k], l[k], d[k], u[k]};
  unsigned char colour[3];
  if constexpr (kEffect == 4) {
    const kernel::Rgb rotated = kernel::RotateChannels(channels[2], channels[1], channels[0]);
    colour[0] = static_cast<unsigned char>(rotated.blue);
    colour[1] = static_cast<unsigned char>(rotated.green);
    colour[2] = static_cast<unsigned char>(rotated.red);
  } else {
    for (int k = 0; k < 3; ++k)
      colour[k] = static_cast<unsigned char>(kernel::NewChannel<kEffect>(channels[k]));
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
  return SurfaceWord(colour[0], colour[1], colour[2], fill);
}

#if defined(__wasm__)
// WebAssembly has no prefetch, and each step then waits for its rows in
// turn. Reading a byte of each row of the next `count` steps at once lets
// those misses overlap instead; the sum keeps the reads from being dropped.
// The reads are as few instructions as can be, in 32 bits: the fewer there
// are between two reads, the more of them the processor has under way.
template <class Pixels>
uint32_t TouchSteps(const StepContext& c, const Position* ahead, int32_t count) {
  uint32_t sum = 0;
  const unsigned char* origin = c.grid.origin;
  const int32_t down = static_cast<int32_t>(c.grid.down);
  const int64_t lastX = c.pictureWidth - 1;
  const int64_t lastY = c.pictureHeight - 1;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t x = ahead[i].x < 0 ? 0 : (ahead[i].x > lastX ? lastX : ahead[i].x);
    const int64_t y = ahead[i].y < 0 ? 0 : (ahead[i].y > lastY ? lastY : ahead[i].y);
    const unsigned char* centre =
        origin + static_cast<int32_t>(y) * down + Pixels::kSize * static_cast<int32_t>(x);
    sum += centre[0];
    sum += y > 0 ? centre[-down] : 0u;
    sum += y < lastY ? centre[down] : 0u;
  }
  return sum;
}
volatile uint32_t g_touched;
#endif

// A digest of the colours a step at `at` writes, in a surface, taken before
// the step: equal to the colour it then writes (masked as here) only when
// every one of them was that colour already (the step writes one colour to
// all of them, so a pixel that changed cannot be made up for by another).
template <bool kFull>
uint32_t BlockColours(const StepContext& c, const Position& at) {
  const unsigned char* centre = c.grid.origin + c.Offset<SurfacePixels>(at);
  auto word = [](const unsigned char* pixel) {
    uint32_t value;
    std::memcpy(&value, pixel, 4);
    return value & 0xFFFFFFu;
  };
  uint32_t same = 0;
  const uint32_t first = word(centre);
  for (int row = -1; row <= 1; ++row) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (!kFull && row != 0 && dx != 0) continue;
      same |= word(centre + row * c.grid.down + 4 * dx) ^ first;
    }
  }
  // All alike: their colour; else a value no colour has.
  return same == 0 ? first : 0xFF000000u;
}

// Positions are drawn kLookahead steps before they run and their rows
// prefetched then; the loads and stores themselves still happen in step
// order, so a step sees every write of the steps before it.
template <int kEffect, bool kFull, class Pixels>
void RunSteps(const StepContext& shared, uint32_t& sharedState, int32_t count) {
#if defined(__wasm__)
  // Copies of their own, which the pixels' byte stores cannot alias: the
  // compiler then holds them in locals instead of reading them again after
  // every store, as it must through the references.
  const StepContext c = shared;
  uint32_t state = sharedState;
#else
  const StepContext& c = shared;
  uint32_t& state = sharedState;
#endif
  Position ahead[kLookahead];
  const int32_t primed = count < kLookahead ? count : kLookahead;
  for (int32_t i = 0; i < primed; ++i) {
    ahead[i] = c.Draw(state);
    PrefetchStep<Pixels>(c, ahead[i]);
  }
#if defined(__wasm__)
  uint32_t touched = 0;
#endif
  for (int32_t i = 0; i < count; ++i) {
#if defined(__wasm__)
    // The ring holds steps i ... i + kLookahead - 1 in order here.
    if (i % kLookahead == 0) {
      touched += TouchSteps<Pixels>(c, ahead, count - i < kLookahead ? count - i : kLookahead);
    }
#endif
    Position& slot = ahead[i % kLookahead];
    const Position at = slot;
    if (i + kLookahead < count) {
      slot = c.Draw(state);
      PrefetchStep<Pixels>(c, slot);
    }
    if (c.Inside(at)) {
      if constexpr (Pixels::kSize == 4) {
        // A write of the colours already there changes nothing to note. The
        // step leaves every pixel of the block in the colour written, so
        // that colour is the block's digest after it.
        const uint32_t before = c.marksTiles ? BlockColours<kFull>(c, at) : 0;
        const uint32_t written = StepInside<kEffect, kFull, Pixels>(c, at);
        if (!c.marksTiles || before != (written & 0xFFFFFFu)) {
          c.image->NoteChange(static_cast<int>(at.x), static_cast<int>(at.y),
                              kFull ? CMyScreenImage::kBlockChanged : CMyScreenImage::kPlusChanged,
                              written);
        }
      } else {
        StepInside<kEffect, kFull, Pixels>(c, at);
      }
    } else {
      // Not the copy's settings: a reference to them would let the copy escape.
      EffectStepAt(*c.image, at.x, at.y, shared.settings);
    }
  }
#if defined(__wasm__)
  g_touched = touched;
  sharedState = state;
#endif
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
                            settings,
                            image.MarksTiles()};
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
