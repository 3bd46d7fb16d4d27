// Nanoseconds per effect step at 1920 x 1080 and 3840 x 2160, every kernel,
// plus sign and block, against two baselines measured in the same run: the
// generator alone (two draws), and ten independent random byte loads into
// a buffer of the picture's size, which is what a memory-bound step costs
// at best. Every benchmark counts items: one step, one pair of draws, one
// group of ten loads; bench/run divides them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "effects/EffectStep.h"
#include "effects/EffectSteps.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"
#include "platform/ScreenTransfer.h"
#include "platform/offscreen/Offscreen.h"

namespace {

constexpr int kStepsPerFrame = 5000;

void Sizes(benchmark::internal::Benchmark* bench) { bench->Args({1920, 1080})->Args({3840, 2160}); }

// Every kernel, plus sign (0) and block (1), at both sizes.
void KernelsAndSizes(benchmark::internal::Benchmark* bench) {
  for (int full = 0; full <= 1; ++full) {
    for (int effect = 0; effect < 8; ++effect) {
      bench->Args({1920, 1080, effect, full})->Args({3840, 2160, effect, full});
    }
  }
}

// Effect 0 only, plus sign and block, at both sizes.
void BrushesAndSizes(benchmark::internal::Benchmark* bench) {
  for (int full = 0; full <= 1; ++full) {
    bench->Args({1920, 1080, 0, full})->Args({3840, 2160, 0, full});
  }
}

void BM_GeneratorOnly(benchmark::State& state) {
  effects::ResetRand();
  for (auto _ : state) {
    benchmark::DoNotOptimize(effects::rand());
    benchmark::DoNotOptimize(effects::rand());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GeneratorOnly);

// Ten loads whose addresses come from a generator, never from loaded data,
// so the processor may overlap them as a well laid out step can.
void BM_TenRandomByteLoads(benchmark::State& state) {
  const size_t size = static_cast<size_t>(platform::DibStride(static_cast<int>(state.range(0)))) *
                      static_cast<size_t>(state.range(1));
  std::vector<unsigned char> buffer(size, 1);
  uint32_t seed = 1;
  uint32_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) {
      seed = seed * 214013u + 2531011u;
      sum += buffer[(static_cast<uint64_t>(seed) * size) >> 32];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TenRandomByteLoads)->Apply(Sizes);

struct Melt {
  CMyScreenImage image;
  DrawRegion region;
  Settings settings;

  // With `surfaces`, the picture lives in two lent surfaces, as on the x11
  // backend over shared memory; without, in the buffer.
  Melt(const benchmark::State& state, bool surfaces) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    platform::offscreen::Reset(width, height);
    platform::offscreen::SetPresentSurfacesOffered(surfaces ? 2 : 0);
    image.Capture();
    image.Present();
    // The full screen, as the frame loop leaves it after its reduction.
    region = DrawRegion{0, 0, width - 1, height - 1, false};
    settings.numEffect = static_cast<int32_t>(state.range(2));
    settings.isFull = static_cast<int32_t>(state.range(3));
    effects::ResetRand();
  }
};

// The single step as the reference defines it, one call per step.
void BM_EffectStep(benchmark::State& state) {
  Melt melt(state, false);
  for (auto _ : state) EffectStep(melt.image, melt.region, melt.settings);
  benchmark::DoNotOptimize(melt.image.Bits());
  benchmark::ClobberMemory();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EffectStep)->Apply(BrushesAndSizes);

// A frame's steps in one batch, as the frame loop and the render tool run
// them, on the buffer.
void BM_RunEffectSteps(benchmark::State& state) {
  Melt melt(state, false);
  for (auto _ : state) RunEffectSteps(melt.image, melt.region, melt.settings, kStepsPerFrame);
  benchmark::ClobberMemory();
  state.SetItemsProcessed(state.iterations() * kStepsPerFrame);
}
BENCHMARK(BM_RunEffectSteps)->Apply(KernelsAndSizes);

// The same in a lent surface, each change noted for the other surface, as
// the saver runs on the x11 backend. The present between two frames (here
// a copy onto the offscreen screen) is not timed.
void BM_RunEffectStepsInSurface(benchmark::State& state) {
  Melt melt(state, true);
  for (auto _ : state) {
    RunEffectSteps(melt.image, melt.region, melt.settings, kStepsPerFrame);
    state.PauseTiming();
    melt.image.Present();
    state.ResumeTiming();
  }
  benchmark::ClobberMemory();
  state.SetItemsProcessed(state.iterations() * kStepsPerFrame);
}
BENCHMARK(BM_RunEffectStepsInSurface)->Apply(KernelsAndSizes);

}  // namespace
