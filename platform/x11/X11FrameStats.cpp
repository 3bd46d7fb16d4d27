// BACKEND      x11: frame timings (VITRASCOPE_X11_STATS=1), for bench/.
// SUPPORTS     frame count, times of the first and last frame, the transfer
//              path, on stderr.
// LIMITATIONS  printed only when the backend is destroyed normally.
// DEPENDS      the standard library.
#include "platform/x11/X11FrameStats.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/ProgramName.h"

namespace platform::x11 {
namespace {

int64_t WallClockMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

FrameStats::FrameStats() {
  const char* wanted = std::getenv("VITRASCOPE_X11_STATS");
  enabled_ = wanted != nullptr && std::strcmp(wanted, "1") == 0;
}

FrameStats::~FrameStats() {
  if (!enabled_) return;
  std::fprintf(stderr, "%s: x11 stats: frames=%lld first_frame_us=%lld last_frame_us=%lld shm=%d\n",
               ProgramName(), static_cast<long long>(frames_),
               static_cast<long long>(firstMicroseconds_),
               static_cast<long long>(lastMicroseconds_), sharedMemory_ ? 1 : 0);
}

void FrameStats::CountFrame(bool sharedMemory) {
  if (!enabled_) return;
  sharedMemory_ = sharedMemory;
  lastMicroseconds_ = WallClockMicroseconds();
  if (frames_ == 0) firstMicroseconds_ = lastMicroseconds_;
  ++frames_;
}

}  // namespace platform::x11
