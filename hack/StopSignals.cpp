#include "hack/StopSignals.h"

#include <algorithm>
#include <csignal>
#include <ctime>

namespace {

volatile std::sig_atomic_t g_stop = 0;

// A signal ends the wait at once (no SA_RESTART); one that comes just
// before it starts is seen at the next slice.
constexpr int64_t kSliceMicroseconds = 20'000;

void RequestStop(int /*signal*/) { g_stop = 1; }

}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool StopRequested() { return g_stop != 0; }

void SleepUnlessStopped(int64_t microseconds) {
  while (microseconds > 0 && !StopRequested()) {
    const int64_t slice = std::min(microseconds, kSliceMicroseconds);
    timespec wait{static_cast<time_t>(slice / 1'000'000),
                  static_cast<long>(slice % 1'000'000) * 1000};
    nanosleep(&wait, nullptr);
    microseconds -= slice;
  }
}
