// BACKEND      wayland: run figures (VITRASCOPE_WAYLAND_STATS=1), for bench/.
// SUPPORTS     frames completed, presented and dropped, time to the first
//              frame, time from the last motion to the covers' end.
// LIMITATIONS  printed only when the backend goes normally (not after a
//              lost connection).
// DEPENDS      the standard library.
#include "platform/wayland/WaylandStats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::wayland {
namespace {

double Milliseconds(RunStats::Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

RunStats::RunStats() : start_(Clock::now()) {
  const char* wanted = std::getenv("VITRASCOPE_WAYLAND_STATS");
  enabled_ = wanted != nullptr && std::strcmp(wanted, "1") == 0;
}

void RunStats::Presented(long long frames) {
  if (frames > 0 && firstPresent_ == Clock::time_point{}) firstPresent_ = Clock::now();
}

void RunStats::Print(long long presented, Clock::time_point lastMotion,
                     Clock::time_point coversGone) {
  if (!enabled_) return;
  const double first =
      firstPresent_ == Clock::time_point{} ? -1.0 : Milliseconds(firstPresent_ - start_);
  const double end =
      lastMotion == Clock::time_point{} ? -1.0 : Milliseconds(coversGone - lastMotion);
  std::fprintf(stderr,
               "wayland-stats: completed=%lld presented=%lld dropped=%lld first_present_ms=%.2f "
               "end_ms=%.2f\n",
               completed_, presented, dropped_, first, end);
}

}  // namespace platform::wayland
