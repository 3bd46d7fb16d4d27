// The saver's transfers on a real X server, each against what the display
// itself allows, measured in the same run: the real CMyScreenImage::Present
// and a whole frame at the defaults (5000 steps, then the present) against
// one bare full-screen XShmPutImage + XSync of an image already in the
// screen's format; CMyScreenImage::Capture against a bare XShmGetImage of
// the root. The screen's size is the X server's (bench/run starts one per
// size); without DISPLAY these benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "effects/EffectSteps.h"
#include "effects/ScreenImage.h"
#include "platform/linux/Backend.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/bench/X11BareShm.h"

namespace {

using platform::x11::bench::BareShmScreen;

bool HaveDisplay(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no X display (DISPLAY is not set)");
    return false;
  }
  return true;
}

void Label(benchmark::State& state, int width, int height) {
  state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

// The x11 backend, as the saver runs on it, with the desktop captured and
// presented once.
std::unique_ptr<CMyScreenImage> CapturedOnX(benchmark::State& state) {
  if (!HaveDisplay(state)) return nullptr;
  std::unique_ptr<platform::Backend> backend = platform::CreateX11Backend();
  if (!backend) {
    state.SkipWithError("the x11 backend cannot run on this display");
    return nullptr;
  }
  platform::InstallBackend(std::move(backend));
  auto image = std::make_unique<CMyScreenImage>();
  image->Capture();
  // The first present also fills the second surface: a cost of the first
  // frame only, which the start-up figure of bench/run covers.
  image->Present();
  Label(state, image->PictureWidth(), image->PictureHeight());
  return image;
}

std::unique_ptr<BareShmScreen> BareOnX(benchmark::State& state) {
  if (!HaveDisplay(state)) return nullptr;
  std::unique_ptr<BareShmScreen> bare = BareShmScreen::Open();
  if (!bare) {
    state.SkipWithError("no MIT-SHM on this display");
    return nullptr;
  }
  Label(state, bare->Width(), bare->Height());
  return bare;
}

void BM_BareShmPut(benchmark::State& state) {
  std::unique_ptr<BareShmScreen> bare = BareOnX(state);
  if (!bare) return;
  for (auto _ : state) bare->Put();
}
BENCHMARK(BM_BareShmPut)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareShmGet(benchmark::State& state) {
  std::unique_ptr<BareShmScreen> bare = BareOnX(state);
  if (!bare) return;
  for (auto _ : state) bare->Get();
}
BENCHMARK(BM_BareShmGet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Present(benchmark::State& state) {
  std::unique_ptr<CMyScreenImage> image = CapturedOnX(state);
  if (!image) return;
  for (auto _ : state) image->Present();
  image.reset();
  platform::ResetBackend();
}
BENCHMARK(BM_Present)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Capture(benchmark::State& state) {
  std::unique_ptr<CMyScreenImage> image = CapturedOnX(state);
  if (!image) return;
  for (auto _ : state) image->Capture();
  image.reset();
  platform::ResetBackend();
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame loop's work per frame at the default settings: effect 0, plus
// sign, 5000 steps over the whole screen, then the present. The counters
// split the frame's time between the two.
void BM_Frame(benchmark::State& state) {
  std::unique_ptr<CMyScreenImage> image = CapturedOnX(state);
  if (!image) return;
  const DrawRegion region{0, 0, image->PictureWidth() - 1, image->PictureHeight() - 1, false};
  const Settings settings;
  using Clock = std::chrono::steady_clock;
  Clock::duration steps{};
  Clock::duration presents{};
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    RunEffectSteps(*image, region, settings, settings.nbCycles);
    const Clock::time_point stepped = Clock::now();
    image->Present();
    steps += stepped - start;
    presents += Clock::now() - stepped;
  }
  auto perFrame = [&state](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["steps_ms"] = perFrame(steps);
  state.counters["present_ms"] = perFrame(presents);
  image.reset();
  platform::ResetBackend();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
