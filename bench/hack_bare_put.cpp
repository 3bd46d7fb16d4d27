// The floor the hack's presents are set against (bench/hack_floor.sh): the
// whole screen put through MIT-SHM and synced, RATE times a second, and
// nothing else, until a signal ends it; or, with --wallpaper, the made-up
// desktop shown on the root, for every program measured to start from.
//   vitrascope-hack-bare-put RATE | --wallpaper
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/x11/bench/X11BareShm.h"
#include "platform/x11/bench/X11RootPicture.h"
#include "sample/SampleDesktop.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

int ShowWallpaper() {
  int width = 0;
  int height = 0;
  if (!platform::x11::bench::RootSize(&width, &height)) return 1;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  sample::DrawSampleDesktop(pixels.data(), width, width, height);
  return platform::x11::bench::ShowOnRoot(pixels, width, height) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--wallpaper") == 0) return ShowWallpaper();
  const double rate = argc > 1 ? std::atof(argv[1]) : 0;
  if (rate <= 0) {
    std::fprintf(stderr, "usage: %s RATE (puts a second)\n", argv[0]);
    return 2;
  }
  auto screen = platform::x11::bench::BareShmScreen::Open();
  if (!screen) {
    std::fprintf(stderr, "%s: no display with MIT-SHM\n", argv[0]);
    return 1;
  }
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  const long interval = static_cast<long>(1e9 / rate);
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  while (!g_stop) {
    screen->Put();
    next.tv_nsec += interval;
    while (next.tv_nsec >= 1000000000L) {
      next.tv_nsec -= 1000000000L;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
  return 0;
}
