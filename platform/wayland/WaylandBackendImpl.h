// The wayland backend's class, shared by the files that implement it:
// WaylandBackend.cpp (start, the desktop picture, transfers, boxes) and
// WaylandSurfaces.cpp (our windows as surfaces, events into messages).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/wayland/WaylandCapture.h"
#include "platform/wayland/WaylandCovers.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandKeyboard.h"
#include "platform/wayland/WaylandLayout.h"
#include "platform/wayland/WaylandLockWatch.h"
#include "platform/wayland/WaylandOutputs.h"
#include "platform/wayland/WaylandPointer.h"
#include "platform/wayland/WaylandSignals.h"
#include "platform/wayland/WaylandStats.h"

namespace platform::wayland {

class WaylandBackend final : public Backend {
 public:
  explicit WaylandBackend(std::unique_ptr<Connection> connection);
  ~WaylandBackend() override;

  const char* Name() const override { return "wayland"; }

  int ScreenWidth() override { return layout_.width; }
  int ScreenHeight() override { return layout_.height; }
  void CaptureScreen(unsigned char* bits, int width, int height) override;
  void PresentScreen(const unsigned char* bits, int width, int height) override;
  bool OpenPresentSurface(int index, const unsigned char* bits, int width, int height,
                          PresentSurface* surface) override;
  bool CaptureToPresentSurface(int index, int width, int height, PresentSurface* surface) override;
  bool PresentFromSurface(int index, int width, int height) override;
  void ClosePresentSurface(int index) override;

  bool CreateNativeWindow(WindowRecord& window) override;
  void ShowNativeWindow(WindowRecord& window, bool show) override;
  bool ForeignWindowRect(uintptr_t nativeId, RECT* rect) override;

  void PumpEvents() override;
  void WaitForEvents() override;
  POINT CursorPos() override;
  void SetCursorHidden(bool hidden) override;
  void SetScreenSaverRunning(bool /*running*/) override {}

  void ShowMessageBox(const char* text, const char* caption) override;
  INT_PTR RunDialog(DialogModel& dialog) override;

 private:
  // Waits until every output has told its place; false when the
  // connection is lost meanwhile.
  bool LearnOutputs();
  // The desktop picture, read once, before anything of ours shows.
  void EnsureDesktop();
  void ReadDesktop();
  void MakeUpMissed(const std::vector<MissedOutput>& missed);
  bool DesktopFromPortal(std::string* why);
  PictureView Picture();
  // The picture, black, made on first use.
  PictureView MadePicture();
  void MakeBuffersAhead();

  // Covers every output (or opens the debug window) and shows the desktop.
  void ShowSurfaces(WindowRecord& window);
  void HideSurfaces();
  std::unique_ptr<Cover> MakeCover(const Output& output);
  std::unique_ptr<Cover> MakeWindow(const WindowRecord& window);
  // Waits for the new surfaces' first configure, then shows the picture.
  void ShowWhenConfigured();
  void PresentPicture();
  // Paces the frames: waits until the outputs show the last commit.
  void AwaitShownFrame();
  // Outputs that came, went or had their cover closed since the last look.
  void FollowOutputs();
  void OutputRemoved(uint32_t name);
  void PostToWindow(UINT message);
  bool CoverAwaitsFrame() const;
  bool SignalRaised() const { return signals_ && signals_->Raised(); }
  int SignalFd() const { return signals_ ? signals_->fd() : -1; }
  // A screen lock took the seat from the covers: the run ends (once).
  bool LockTookSeat();
  // How long a wait may last before the lock watch must look again; -1:
  // no bound.
  int WaitBoundMs(int longest) const;
  [[noreturn]] void ConnectionLost();
  // No cover can ever show the picture: ends the process with 1.
  [[noreturn]] void NothingShows();

  std::unique_ptr<Connection> connection_;
  Outputs outputs_;
  Layout layout_;
  std::vector<uint32_t> picture_;
  bool haveDesktop_ = false;
  // While the desktop is read, outputs stay in the layout's order: one
  // removed meanwhile goes afterwards.
  bool capturing_ = false;
  std::vector<uint32_t> removedWhileCapturing_;
  bool lent_ = false;
  // The outputs' frames as captured, while the picture still equals them:
  // the first covers show them as they are.
  std::vector<KeptFrame> kept_;
  // The first covers' buffers, made while the compositor copies; their
  // pages are had on `prefaulting_`, joined before the picture is used.
  std::vector<std::pair<const Output*, std::unique_ptr<ShmBuffers>>> buffersAhead_;
  std::thread prefaulting_;

  HWND window_ = nullptr;  // the saver's window while it shows
  bool windowIsDebug_ = false;
  std::string title_;
  std::vector<std::unique_ptr<Cover>> covers_;
  std::vector<uint32_t> reopened_;  // outputs whose cover was closed once already
  PresentCounts counts_;
  long long desktopCommits_ = 0;  // the covers' first commits, not frames
  LockWatch lockWatch_;
  std::unique_ptr<Pointer> pointer_;
  std::unique_ptr<Keyboard> keyboard_;
  bool lockPosted_ = false;
  // Only while the saver's window shows: elsewhere (the dialog, a message
  // box) the signals end the program as usual.
  std::optional<EndingSignals> signals_;
  bool signalPosted_ = false;
  bool closePosted_ = false;
  unsigned long long posted_ = 0;  // messages posted to the saver's window
  RunStats stats_;
};

}  // namespace platform::wayland
