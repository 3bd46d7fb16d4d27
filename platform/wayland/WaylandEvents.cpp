// BACKEND      wayland: events into messages, and the waits for them.
// SUPPORTS     pointer motion -> WM_MOUSEMOVE (layout coordinates in
//              lParam); the debug window's close request -> WM_CLOSE;
//              SIGTERM/SIGINT -> WM_DESTROY; a screen lock that takes the
//              seat's input from the covers -> WM_DESTROY
//              (WaylandLockWatch.h); a frame's wait for the last
//              commit to show; a lost compositor ends the process (exit
//              code 1).
// LIMITATIONS  keys and buttons post nothing.
// DEPENDS      libwayland-client.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "platform/wayland/WaylandBackendImpl.h"

namespace platform::wayland {

void WaylandBackend::PostToWindow(UINT message) {
  if (window_ == nullptr) return;
  ++posted_;
  if (message == WM_MOUSEMOVE) {
    PostMessageA(window_, WM_MOUSEMOVE, 0,
                 MAKELPARAM(pointer_->track().X(), pointer_->track().Y()));
    return;
  }
  PostMessageA(window_, message, 0, 0);
}

void WaylandBackend::PumpEvents() {
  if (!connection_->Dispatch(0)) ConnectionLost();
  stats_.Presented(counts_.presented - desktopCommits_);
  FollowOutputs();
  if (SignalRaised() && !signalPosted_ && window_ != nullptr) {
    signalPosted_ = true;
    PostToWindow(WM_DESTROY);
  }
  LockTookSeat();
  if (windowIsDebug_ && !closePosted_ && !covers_.empty() && covers_.front()->closeRequested()) {
    closePosted_ = true;
    PostToWindow(WM_CLOSE);
  }
}

bool WaylandBackend::LockTookSeat() {
  if (!lockWatch_.Locked(LockWatch::Clock::now())) return false;
  if (!lockPosted_ && window_ != nullptr) {
    lockPosted_ = true;
    std::fprintf(stderr,
                 "vitrascope: a screen lock took the keyboard and pointer; the saver ends so "
                 "that only the lock shows\n");
    PostToWindow(WM_DESTROY);
  }
  return true;
}

int WaylandBackend::WaitBoundMs(int longest) const {
  const std::optional<LockWatch::Clock::time_point> deadline = lockWatch_.Deadline();
  if (!deadline) return longest;
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - LockWatch::Clock::now());
  const int bound = static_cast<int>(std::max<long long>(0, left.count()) + 1);
  return longest < 0 ? bound : std::min(longest, bound);
}

bool WaylandBackend::CoverAwaitsFrame() const {
  return std::any_of(covers_.begin(), covers_.end(),
                     [](const std::unique_ptr<Cover>& cover) { return cover->AwaitsFrame(); });
}

// A frame goes to the screen once the compositor has shown the last one,
// as a put is waited for on X11: frames come at the outputs' refresh, each
// of them shown, and no steps go into pictures nobody sees. The next
// frame's steps run while this one shows. A message for the window (the
// pointer, a close), a signal or a lost connection cut the wait short; the
// bound keeps an output that shows nothing (turned off) from holding the
// loop.
void WaylandBackend::AwaitShownFrame() {
  constexpr auto kLongestWait = std::chrono::milliseconds(250);
  const unsigned long long posted = posted_;
  const auto until = std::chrono::steady_clock::now() + kLongestWait;
  while (CoverAwaitsFrame() && posted_ == posted && !SignalRaised()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    if (!connection_->Dispatch(WaitBoundMs(static_cast<int>(left.count()) + 1), SignalFd())) {
      ConnectionLost();
    }
    FollowOutputs();
    if (LockTookSeat()) return;
  }
}

void WaylandBackend::WaitForEvents() {
  if (SignalRaised()) return;
  // The loop has nothing to do: its picture is a finished frame, and a
  // surface that could not take it yet takes it now.
  const PictureView picture = Picture();
  bool shown = false;
  for (auto& cover : covers_) {
    if (!cover->WantsShow()) continue;
    if (!cover->Show(picture)) stats_.Dropped();
    shown = true;
  }
  if (shown) {
    stats_.Presented(counts_.presented - desktopCommits_);
    if (!connection_->Flush()) ConnectionLost();
  }
  if (!connection_->Dispatch(WaitBoundMs(-1), SignalFd())) ConnectionLost();
}

}  // namespace platform::wayland
