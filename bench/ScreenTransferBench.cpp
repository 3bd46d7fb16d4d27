// The saver's transfers on a real X server, each against what the display
// itself allows, measured in the same run: the real CMyScreenImage::Present
// and a whole frame at the defaults (5000 steps, then the present) against
// one bare full-screen XShmPutImage + XSync of an image already in the
// screen's format (and, for the frame, against two such images put in
// turn, each queued behind the other's); CMyScreenImage::Capture against a
// bare XShmGetImage of the root. The screen's size is the X server's (bench/run starts one per
// size); without DISPLAY these benchmarks are skipped.
//
// The saver's benchmarks first show the made-up desktop (vitrascope-sample's)
// on the root and capture that: a frame melts a desktop as a user's looks,
// not whatever an earlier benchmark left on the screen. BM_FrameOnBlack
// melts a black root instead, for comparison with older figures: it
// flatters the frame (see docs/architecture.md, "A frame's cost").
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "effects/EffectSteps.h"
#include "effects/ScreenImage.h"
#include "platform/backend/Backend.h"
#include "platform/x11/X11Backend.h"
#include "platform/x11/bench/X11BareShm.h"
#include "platform/x11/bench/X11RootPicture.h"
#include "sample/SampleDesktop.h"
#include "picture/Picture.h"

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

void Label(benchmark::State& state, int width, int height, const char* desktop = nullptr) {
  std::string label = std::to_string(width) + "x" + std::to_string(height);
  if (desktop != nullptr) label += std::string(", ") + desktop;
  state.SetLabel(label);
}

enum class Desktop { kMadeUp, kBlack };

// The root repainted with the desktop to melt.
bool ShowDesktop(benchmark::State& state, Desktop desktop) {
  namespace bench = platform::x11::bench;
  if (desktop == Desktop::kBlack) return bench::ShowBlackRoot();
  int width = 0;
  int height = 0;
  if (!bench::RootSize(&width, &height)) return false;
  static render::Picture picture;
  if (picture.width != width || picture.height != height) {
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, 0);
    sample::DrawSampleDesktop(picture.pixels.data(), width, width, height);
  }
  if (!bench::ShowOnRoot(picture.pixels, width, height)) {
    state.SkipWithError("the made-up desktop cannot be shown on this screen");
    return false;
  }
  return true;
}

// The x11 backend, as the saver runs on it, with the desktop shown on the
// root, captured and presented once.
std::unique_ptr<CMyScreenImage> CapturedOnX(benchmark::State& state,
                                            Desktop desktop = Desktop::kMadeUp) {
  if (!HaveDisplay(state)) return nullptr;
  if (!ShowDesktop(state, desktop)) return nullptr;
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
  Label(state, image->PictureWidth(), image->PictureHeight(),
        desktop == Desktop::kBlack ? "black root" : "made-up desktop");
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

// The floor of a loop over two images that never lets the server wait: each
// put queued behind the other's (see CMyScreenImage::Present).
void BM_BareShmPutQueued(benchmark::State& state) {
  std::unique_ptr<BareShmScreen> bare = BareOnX(state);
  if (!bare) return;
  if (!bare->PutPipelined()) {
    state.SkipWithError("no second shared image");
    return;
  }
  for (auto _ : state) bare->PutPipelined();
}
BENCHMARK(BM_BareShmPutQueued)->Unit(benchmark::kMillisecond)->UseRealTime();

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
void RunFrames(benchmark::State& state, Desktop desktop) {
  std::unique_ptr<CMyScreenImage> image = CapturedOnX(state, desktop);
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

void BM_Frame(benchmark::State& state) { RunFrames(state, Desktop::kMadeUp); }
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameOnBlack(benchmark::State& state) { RunFrames(state, Desktop::kBlack); }
BENCHMARK(BM_FrameOnBlack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
