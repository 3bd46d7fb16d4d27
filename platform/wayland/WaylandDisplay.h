// The connection to the compositor: the globals its registry announces,
// bound at the versions we speak, and the event loop's reads, which never
// wait unless asked to.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "viewporter-client-protocol.h"
// An argument of the layer shell's is named "namespace".
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
#ifdef VITRASCOPE_HAVE_IMAGE_COPY_CAPTURE
#include "ext-image-capture-source-v1-client-protocol.h"
#include "ext-image-copy-capture-v1-client-protocol.h"
#endif

namespace platform::wayland {

struct Globals {
  wl_compositor* compositor = nullptr;
  uint32_t compositorVersion = 0;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  uint32_t layerShellVersion = 0;
  xdg_wm_base* wmBase = nullptr;
  zwlr_screencopy_manager_v1* screencopy = nullptr;
  uint32_t screencopyVersion = 0;
  zxdg_output_manager_v1* xdgOutputs = nullptr;
  uint32_t xdgOutputsVersion = 0;
  wp_viewporter* viewporter = nullptr;
#ifdef VITRASCOPE_HAVE_IMAGE_COPY_CAPTURE
  ext_image_copy_capture_manager_v1* imageCopy = nullptr;
  ext_output_image_capture_source_manager_v1* outputSources = nullptr;
#endif
};

class Connection {
 public:
  // Null when no compositor answers at WAYLAND_DISPLAY (or wayland-0).
  static std::unique_ptr<Connection> Open();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  wl_display* display() const { return display_; }
  const Globals& globals() const { return globals_; }

  // Outputs and seats come and go while we run. Outputs announced before
  // onOutputAdded is set are bound by TakeEarlyOutputs, so that their
  // first events reach the caller's listeners.
  std::function<void(uint32_t name, wl_output* output)> onOutputAdded;
  std::function<void(uint32_t name)> onGlobalRemoved;
  std::function<void()> onSeatAdded;

  // Sends what is queued and handles every reply. False once the
  // connection is lost.
  bool Roundtrip();
  // Reads and handles the events that have arrived, waiting up to
  // `timeoutMs` (0: not at all, -1: until something comes) for the
  // connection or `wakeFd` (when not -1) to have something. False once the
  // connection is lost.
  bool Dispatch(int timeoutMs, int wakeFd = -1);
  bool Flush();
  bool Lost() const;
  // The outputs announced before anyone listened, bound now: the caller's.
  std::vector<std::pair<uint32_t, wl_output*>> TakeEarlyOutputs();

 private:
  explicit Connection(wl_display* display);
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, uint32_t name);

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  Globals globals_;
  std::vector<std::pair<uint32_t, uint32_t>> earlyOutputs_;  // name, version
  bool lost_ = false;
};

}  // namespace platform::wayland
