// BACKEND      wayland: our windows as surfaces (events: WaylandEvents.cpp).
// SUPPORTS     WS_POPUP: a cover over every output, shown with the captured
//              desktop as its first picture; outputs added while it shows
//              are covered, removed ones let go, a cover the compositor
//              closes is opened again once; neither style: the debug
//              window, an ordinary toplevel.
// LIMITATIONS  WS_CHILD (a preview inside an X window) is refused with a
//              line: there is no X display, or the x11 backend would run.
// DEPENDS      libwayland-client.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/linux/MessageQueue.h"
#include "platform/linux/WindowTable.h"
#include "platform/wayland/WaylandBackendImpl.h"
#ifdef VITRASCOPE_HAVE_PORTAL
#include "platform/wayland/WaylandGnomeOverview.h"
#endif

namespace platform::wayland {
namespace {

constexpr uintptr_t kCoversNative = 1;
constexpr uintptr_t kDebugNative = 2;
// The longest wait for new surfaces' first configure: a compositor answers
// within milliseconds; one that does not must not keep the run from its
// frames and its ending. Surfaces configured later show from then on.
constexpr auto kConfigureWait = std::chrono::milliseconds(1000);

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
#ifdef VITRASCOPE_HAVE_PORTAL
    // Without an overlay layer the covers are windows, which an open
    // overview would take in as thumbnails.
    if (connection_->globals().layerShell == nullptr) LeaveGnomeOverview();
#endif
    for (const auto& output : outputs_.list()) {
      covers_.push_back(MakeCover(*output));
      auto frame = std::find_if(kept_.begin(), kept_.end(), [&output](const KeptFrame& kept) {
        return kept.output == output.get() && kept.memory;
      });
      if (frame != kept_.end()) covers_.back()->ShowFirst(std::move(*frame));
      for (auto& [ahead, buffers] : buffersAhead_) {
        if (ahead == output.get() && buffers) covers_.back()->TakeBuffers(std::move(buffers));
      }
    }
  }
  kept_.clear();
  buffersAhead_.clear();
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
  kept_.erase(
      std::remove_if(kept_.begin(), kept_.end(),
                     [&output](const KeptFrame& kept) { return kept.output == output.get(); }),
      kept_.end());
  std::erase_if(buffersAhead_,
                [&output](const auto& ahead) { return ahead.first == output.get(); });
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

}  // namespace platform::wayland
