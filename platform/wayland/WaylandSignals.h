// SIGTERM and SIGINT while the saver runs: noted, and the event loop woken
// through a pipe, so that the run ends as after an ending move (the
// covers go, the exit code is 0). An idle daemon's resume and tests end
// the saver this way.
#pragma once

namespace platform::wayland {

class EndingSignals {
 public:
  EndingSignals();
  ~EndingSignals();
  EndingSignals(const EndingSignals&) = delete;
  EndingSignals& operator=(const EndingSignals&) = delete;

  // Readable once a signal came; -1 when the pipe could not be made.
  int fd() const { return pipe_[0]; }
  bool Raised() const;

 private:
  int pipe_[2] = {-1, -1};
};

}  // namespace platform::wayland
