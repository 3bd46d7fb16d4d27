#include "hack/HackLoop.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "effects/EffectSteps.h"
#include "effects/PreviewThumbnail.h"
#include "effects/ScreenImage.h"
#include "hack/FrameRates.h"
#include "hack/PresentPace.h"
#include "hack/StopSignals.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the window's events are read while the steps run, and the
// longest sleep between two looks: together well within 100 ms of its end.
constexpr Clock::duration kLookInterval = std::chrono::milliseconds(10);
constexpr Clock::duration kLongestSleep = std::chrono::milliseconds(20);
// A pause at least this long hides the wait for a present (a 3840 x 2160
// picture takes the server some 3 ms): the picture then keeps to one
// surface, and its changes are written once.
constexpr int64_t kPauseHidingAPresent = 5000;

// Whether the loop is to end: a stop signal, the window gone or resized, as
// the events read so far tell.
class EndWatch {
 public:
  explicit EndWatch(platform::x11::ForeignTarget& target) : target_(target) {}

  // Reads the events only when kLookInterval has passed since the last time.
  bool Ended() {
    if (StopRequested()) return true;
    const Clock::time_point now = Clock::now();
    if (now - lastLook_ >= kLookInterval) return EndedNow(now);
    return target_.Gone() || resized_;
  }
  bool EndedNow(Clock::time_point now = Clock::now()) {
    lastLook_ = now;
    target_.PumpEvents();
    int width = 0;
    int height = 0;
    resized_ = target_.SizeChanged(&width, &height);
    return StopRequested() || target_.Gone() || resized_;
  }
  // A size change ended it, and nothing else would have.
  bool Resized() const { return resized_ && !StopRequested() && !target_.Gone(); }

 private:
  platform::x11::ForeignTarget& target_;
  Clock::time_point lastLook_{};
  bool resized_ = false;
};

// Sleeps until `until` (steady_clock is CLOCK_MONOTONIC here), or less when
// a signal comes: unlike std::this_thread's sleeps, it does not go on after one.
void SleepUntil(Clock::time_point until) {
  const auto since = until.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec wake{static_cast<time_t>(seconds.count()),
                static_cast<long>(std::chrono::nanoseconds(since - seconds).count())};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
}

class Presenter {
 public:
  Presenter(platform::x11::ForeignTarget& target, CMyScreenImage& image, const HackRun& run)
      : target_(target),
        image_(image),
        run_(run),
        pace_(run.presentEveryFrame ? PresentPace::EveryFrame() : PresentPace(run.refreshHz)),
        rates_(Clock::now()) {}

  // A frame is complete at `now`: shown at once when the pace allows, else
  // left for a later one (which then shows the steps of both), so that a
  // present never shows a picture older than the latest frame and costs no
  // wake of its own.
  void FrameDone(Clock::time_point now) {
    rates_.CountFrame();
    if (!pace_.Due(now)) return;
    image_.Present();
    pace_.Shown(now);
    rates_.CountPresent(now);
    if (run_.showFrameRate) target_.DrawText(rates_.Text());
  }
  void Report() const {
    if (!run_.reportRates) return;
    std::fprintf(stderr, "vitramelt: frames=%lld presents=%lld seconds=%.3f refresh_hz=%.2f\n",
                 static_cast<long long>(rates_.Frames()), static_cast<long long>(rates_.Presents()),
                 rates_.Seconds(Clock::now()), pace_.Hz());
  }

 private:
  platform::x11::ForeignTarget& target_;
  CMyScreenImage& image_;
  const HackRun& run_;
  PresentPace pace_;
  FrameRates rates_;
};

// The wait between two frames, in slices that read the window's events.
// False once the run is to end.
bool WaitForNextFrame(EndWatch& watch, Clock::time_point nextFrame) {
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= nextFrame) return true;
    SleepUntil(now + kLongestSleep < nextFrame ? now + kLongestSleep : nextFrame);
    if (watch.EndedNow()) return false;
  }
}

}  // namespace

HackLoopEnd RunHackLoop(platform::x11::ForeignTarget& target, const HackRun& run) {
  CMyScreenImage image(target);
  if (!run.presentEveryFrame && run.delayMicroseconds >= kPauseHidingAPresent) {
    image.KeepOneSurface();
  }
  image.Capture();
  if (run.region.preview) {
    DrawThumbnail(image, 0, 0, run.region.width + 1, run.region.height + 1, image.Width(),
                  image.Height());
    image.Present();
  }
  EndWatch watch(target);
  Presenter presenter(target, image, run);
  const auto delay = std::chrono::microseconds(run.delayMicroseconds);
  while (!watch.Ended()) {
    // Even 2^31 - 1 steps a frame end within 100 ms of a signal or of the
    // window's end.
    if (!RunEffectStepsUnlessEnding(image, run.region, run.settings, run.settings.nbCycles,
                                    [&watch] { return watch.Ended(); })) {
      break;
    }
    // The next frame's time counts from the steps' end: the present is
    // made in the pause, and the steps keep the pace --delay sets.
    const Clock::time_point done = Clock::now();
    presenter.FrameDone(done);
    if (!WaitForNextFrame(watch, done + delay)) break;
  }
  presenter.Report();
  return watch.Resized() ? HackLoopEnd::kResized : HackLoopEnd::kEnded;
}
