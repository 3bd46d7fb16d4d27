// BACKEND      wayland: our windows as surfaces, and events into messages.
// SUPPORTS     WS_POPUP: a cover over every output, shown with the captured
//              desktop as its first picture; outputs added while it shows
//              are covered, removed ones let go, a cover the compositor
//              closes is opened again once; neither style: the debug
//              window, an ordinary toplevel whose close request arrives as
//              WM_CLOSE; pointer motion -> WM_MOUSEMOVE; SIGTERM/SIGINT ->
//              WM_DESTROY; a screen lock that takes the seat's input
//              from the covers -> WM_DESTROY (WaylandLockWatch.h); a lost
//              compositor ends the process (exit code 1).
// LIMITATIONS  WS_CHILD (a preview inside an X window) is refused with a
//              line: there is no X display, or the x11 backend would run.
// DEPENDS      libwayland-client.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/linux/MessageQueue.h"
#include "platform/linux/Windows.h"
#include "platform/wayland/WaylandBackendImpl.h"

namespace platform::wayland {
namespace {

constexpr uintptr_t kCoversNative = 1;
constexpr uintptr_t kDebugNative = 2;
// The longest wait for new surfaces' first configure: a compositor answers
// within milliseconds; one that does not must not keep the run from its
// frames and its ending. Surfaces configured later show from then on.
constexpr auto kConfigureWait = std::chrono::milliseconds(1000);

LPARAM PackPoint(int x, int y) {
  return static_cast<LPARAM>((static_cast<DWORD>(static_cast<WORD>(y)) << 16) |
                             static_cast<WORD>(x));
}

}  // namespace

bool WaylandBackend::CreateNativeWindow(WindowRecord& window) {
  if (window.style & WS_CHILD) {
    std::fprintf(stderr,
                 "vitrascope: a preview needs its host's X display (DISPLAY); there is none\n");
    return false;
  }
  // Read before anything of ours can show.
  EnsureDesktop();
  window.native = (window.style & WS_POPUP) ? kCoversNative : kDebugNative;
  title_ = window.title;
  return true;
}

bool WaylandBackend::ForeignWindowRect(uintptr_t /*nativeId*/, RECT* /*rect*/) {
  std::fprintf(stderr,
               "vitrascope: the preview's host is an X window, and there is no X display "
               "(DISPLAY) to find it on\n");
  return false;
}

void WaylandBackend::ShowNativeWindow(WindowRecord& window, bool show) {
  if (window.native == 0) return;
  if (!show) {
    if (window.handle == window_) HideSurfaces();
    connection_->Flush();
    return;
  }
  if (window_ != nullptr) return;
  ShowSurfaces(window);
}

std::unique_ptr<Cover> WaylandBackend::MakeCover(const Output& output) {
  const Cover::Kind kind =
      connection_->globals().layerShell != nullptr ? Cover::Kind::kLayer : Cover::Kind::kFullscreen;
  return std::make_unique<Cover>(*connection_, kind, &output,
                                 PlaceInLayout(layout_, output.Geometry()), title_.c_str(),
                                 &counts_);
}

std::unique_ptr<Cover> WaylandBackend::MakeWindow(const WindowRecord& window) {
  if (connection_->globals().wmBase == nullptr) return nullptr;
  return std::make_unique<Cover>(*connection_, Cover::Kind::kWindow, nullptr,
                                 PictureRect{0, 0, layout_.width, layout_.height},
                                 window.title.c_str(), &counts_);
}

void WaylandBackend::ShowSurfaces(WindowRecord& window) {
  signals_.emplace();
  window_ = window.handle;
  windowIsDebug_ = window.native == kDebugNative;
  if (windowIsDebug_) {
    if (auto cover = MakeWindow(window)) covers_.push_back(std::move(cover));
  } else {
    for (const auto& output : outputs_.list()) covers_.push_back(MakeCover(*output));
  }
  ShowWhenConfigured();
  // Only an overlay can hide a lock; a window's input comes and goes.
  if (!windowIsDebug_ && connection_->globals().layerShell != nullptr) {
    lockWatch_.Arm(LockWatch::Clock::now());
  }
}

void WaylandBackend::ShowWhenConfigured() {
  auto waiting = [this] {
    return std::any_of(covers_.begin(), covers_.end(),
                       [](const auto& cover) { return !cover->configured() && !cover->closed(); });
  };
  const auto until = std::chrono::steady_clock::now() + kConfigureWait;
  while (waiting() && !SignalRaised()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (!connection_->Dispatch(static_cast<int>(left.count()) + 1, SignalFd())) ConnectionLost();
  }
  // The first picture is the desktop as captured (or as the last frame
  // left it): nothing flashes.
  const long long before = counts_.presented;
  const PictureView picture = Picture();
  for (auto& cover : covers_) cover->Show(picture);
  desktopCommits_ += counts_.presented - before;
  if (!connection_->Flush()) ConnectionLost();
  if (!covers_.empty() && std::all_of(covers_.begin(), covers_.end(),
                                      [](const auto& cover) { return cover->unshowable(); })) {
    NothingShows();
  }
}

void WaylandBackend::NothingShows() {
  std::fprintf(stderr, "vitrascope: none of the saver's surfaces can show; the saver ends\n");
  std::fflush(stderr);
  HideSurfaces();
  connection_->Flush();
  // As a lost compositor: nothing was ever shown, and the run is a failure.
  std::_Exit(1);
}

void WaylandBackend::HideSurfaces() {
  lockWatch_.Disarm();
  covers_.clear();
  window_ = nullptr;
  signals_.reset();
}

void WaylandBackend::OutputRemoved(uint32_t name) {
  if (capturing_) {
    removedWhileCapturing_.push_back(name);
    return;
  }
  std::unique_ptr<Output> output = outputs_.Take(name);
  if (!output) return;
  covers_.erase(
      std::remove_if(covers_.begin(), covers_.end(),
                     [&output](const auto& cover) { return cover->output() == output.get(); }),
      covers_.end());
}

void WaylandBackend::FollowOutputs() {
  if (window_ == nullptr || windowIsDebug_) return;
  // Closed covers: opened again once, then the output is let go.
  bool changed = false;
  for (auto it = covers_.begin(); it != covers_.end();) {
    if (!(*it)->closed()) {
      ++it;
      continue;
    }
    const Output* output = (*it)->output();
    it = covers_.erase(it);
    if (std::find(reopened_.begin(), reopened_.end(), output->name) != reopened_.end()) continue;
    reopened_.push_back(output->name);
    it = covers_.insert(it, MakeCover(*output)) + 1;
    changed = true;
  }
  // New outputs, once they have told their place.
  for (const auto& output : outputs_.list()) {
    const bool covered = std::any_of(covers_.begin(), covers_.end(), [&output](const auto& cover) {
      return cover->output() == output.get();
    });
    const bool closedBefore =
        std::find(reopened_.begin(), reopened_.end(), output->name) != reopened_.end();
    if (covered || !output->done || output->modeWidth <= 0) continue;
    if (closedBefore) continue;
    covers_.push_back(MakeCover(*output));
    changed = true;
  }
  if (changed) ShowWhenConfigured();
}

void WaylandBackend::PostToWindow(UINT message) {
  if (window_ == nullptr) return;
  ++posted_;
  if (message == WM_MOUSEMOVE) {
    PostMessageA(window_, WM_MOUSEMOVE, 0, PackPoint(pointer_->track().X(), pointer_->track().Y()));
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
