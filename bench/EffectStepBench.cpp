// Nanoseconds per EffectStep on a 1920 x 1080 picture, against the two
// generator draws every step makes, so the cost of reads, kernel and writes
// shows as the difference.
#include <benchmark/benchmark.h>

#include "effects/EffectStep.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"
#include "platform/offscreen/Offscreen.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void BM_GeneratorOnly(benchmark::State& state) {
  effects::ResetRand();
  for (auto _ : state) {
    benchmark::DoNotOptimize(effects::rand());
    benchmark::DoNotOptimize(effects::rand());
  }
}
BENCHMARK(BM_GeneratorOnly);

// Full-screen region as the frame loop sets it, plus-sign painting.
void BM_EffectStepPlain(benchmark::State& state) {
  platform::offscreen::Reset(kWidth, kHeight);
  CMyScreenImage image;
  image.Capture();
  const DrawRegion region{0, 0, kWidth - 1, kHeight - 1, false};
  Settings settings;
  settings.numEffect = static_cast<int32_t>(state.range(0));
  effects::ResetRand();
  for (auto _ : state) {
    EffectStep(image, region, settings);
  }
  benchmark::DoNotOptimize(image.Bits());
  benchmark::ClobberMemory();
}
BENCHMARK(BM_EffectStepPlain)->Arg(0);

}  // namespace
