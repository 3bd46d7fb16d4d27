// Frame timings for measuring a run: with VITRASCOPE_X11_STATS=1 the backend
// prints, when it goes, how many frames it presented, when the first and the
// last came (wall clock, microseconds since the epoch, so that a script can
// set them against its own clock) and whether the last went through shared
// memory.
#pragma once

#include <cstdint>

namespace platform::x11 {

class FrameStats {
 public:
  FrameStats();
  ~FrameStats();
  FrameStats(const FrameStats&) = delete;
  FrameStats& operator=(const FrameStats&) = delete;

  void CountFrame(bool sharedMemory);

 private:
  bool enabled_ = false;
  int64_t frames_ = 0;
  int64_t firstMicroseconds_ = 0;
  int64_t lastMicroseconds_ = 0;
  bool sharedMemory_ = false;
};

}  // namespace platform::x11
