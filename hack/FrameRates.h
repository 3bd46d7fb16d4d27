// How many frames (each settings.nbCycles steps) and how many presents the
// hack makes a second: the text --fps draws, and the totals of a run.
#pragma once

#include <chrono>
#include <cstdint>

class FrameRates {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameRates(Clock::time_point start) : start_(start), since_(start) {}

  void CountFrame() { ++frames_; }
  // Counts a present at `now`; the text changes once a second.
  void CountPresent(Clock::time_point now);
  // "FPS: 91.8 frames/s, 60.0 shown/s" (dots until a second has passed).
  const char* Text() const { return text_; }

  int64_t Frames() const { return totalFrames_ + frames_; }
  int64_t Presents() const { return totalPresents_ + presents_; }
  double Seconds(Clock::time_point now) const {
    return std::chrono::duration<double>(now - start_).count();
  }

 private:
  Clock::time_point start_;
  Clock::time_point since_;
  int64_t frames_ = 0;  // since `since_`
  int64_t presents_ = 0;
  int64_t totalFrames_ = 0;  // before it
  int64_t totalPresents_ = 0;
  char text_[64] = "FPS: ...";
};
