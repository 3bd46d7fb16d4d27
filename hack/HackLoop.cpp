#include "hack/HackLoop.h"

#include <chrono>
#include <cstdio>

#include "effects/EffectSteps.h"
#include "effects/ScreenImage.h"
#include "hack/StopSignals.h"

namespace {

class FrameRate {
 public:
  using Clock = std::chrono::steady_clock;

  // Counts a frame; the text changes once a second.
  void Count() {
    const Clock::time_point now = Clock::now();
    if (frames_ == 0) since_ = now;
    ++frames_;
    const double seconds = std::chrono::duration<double>(now - since_).count();
    if (seconds < 1.0) return;
    std::snprintf(text_, sizeof text_, "FPS: %.1f", (frames_ - 1) / seconds);
    frames_ = 1;
    since_ = now;
  }
  const char* Text() const { return text_; }

 private:
  int64_t frames_ = 0;
  Clock::time_point since_{};
  char text_[32] = "FPS: ...";
};

bool Ended(platform::Backend& backend) { return StopRequested() || backend.ForeignTargetGone(); }

}  // namespace

void RunHackLoop(platform::Backend& backend, const HackRun& run) {
  CMyScreenImage image;
  image.Capture();
  FrameRate frameRate;
  for (;;) {
    backend.PumpEvents();
    if (Ended(backend)) break;
    // Even 2^31 - 1 steps a frame end within a signal's 100 ms.
    if (!RunEffectStepsUnlessEnding(image, run.region, run.settings, run.settings.nbCycles,
                                    StopRequested)) {
      break;
    }
    image.Present();
    if (run.showFrameRate) {
      frameRate.Count();
      backend.DrawTargetText(frameRate.Text());
    }
    SleepUnlessStopped(run.delayMicroseconds);
  }
}
