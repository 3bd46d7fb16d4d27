// BACKEND      wayland: the connection and its globals.
// SUPPORTS     wl_compositor (up to 4, for damage in buffer pixels),
//              wl_shm, the first wl_seat, zwlr_layer_shell_v1 (up to 4),
//              xdg_wm_base, zwlr_screencopy_manager_v1 (up to 3),
//              wl_output (up to 3; those announced before anyone listens
//              bound once someone does),
//              zxdg_output_manager_v1 (up to 3), wp_viewporter, and where
//              built the ext-image-copy-capture pair (version 1); outputs
//              announced and removed at any time; reads that never wait
//              unless asked.
// LIMITATIONS  one seat: later seats are not followed.
// DEPENDS      libwayland-client.
#include "platform/wayland/WaylandDisplay.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace platform::wayland {
namespace {

// The serial goes back unchanged, which is how the compositor matches the answer to its ping. The
// pong is only queued here and leaves with a later flush, so a loop that stops calling Dispatch
// soon looks unresponsive.
void Pong(void* /*data*/, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {.ping = Pong};

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t announced,
        uint32_t wanted, uint32_t* bound = nullptr) {
  // Binding above the announced version is a protocol error that ends the connection, and binding
  // above the wanted one could bring events that no listener here handles. Announced 6 and wanted
  // 4 gives 4; announced 3 and wanted 4 gives 3.
  const uint32_t version = std::min(announced, wanted);
  if (bound != nullptr) *bound = version;
  return static_cast<T*>(wl_registry_bind(registry, name, interface, version));
}

}  // namespace

// The constructor only queues the registry request; the roundtrip sends it and handles the
// announcements, so globals() is filled before the caller gets the connection. No callback can be
// set yet at that point, so outputs wait in earlyOutputs_, and a seat bound here is found in
// globals() without a call to onSeatAdded.
std::unique_ptr<Connection> Connection::Open() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return nullptr;
  std::unique_ptr<Connection> connection(new Connection(display));
  if (!connection->Roundtrip()) return nullptr;
  return connection;
}

Connection::Connection(wl_display* display) : display_(display) {
  // Static because libwayland keeps the pointer and does not copy the table. It keeps `this` too,
  // so the connection has to stay at one address.
  static const wl_registry_listener listener = {.global = Global, .global_remove = GlobalRemove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &listener, this);
}

std::vector<std::pair<uint32_t, wl_output*>> Connection::TakeEarlyOutputs() {
  std::vector<std::pair<uint32_t, wl_output*>> bound;
  // The list is emptied first: a second call returns nothing, and a later removal of one of these
  // outputs reaches onGlobalRemoved and is not swallowed by GlobalRemove. The bind is only queued,
  // so the caller has time to add its listeners before the next dispatch.
  for (const auto& [name, version] : std::exchange(earlyOutputs_, {})) {
    bound.emplace_back(name, Bind<wl_output>(registry_, name, &wl_output_interface, version, 3));
  }
  return bound;
}

// Proxies belong to the display, so each one goes before the disconnect. Whatever a caller made
// from these globals has to be gone by then as well.
Connection::~Connection() {
  Globals& g = globals_;
#ifdef VITRASCOPE_HAVE_IMAGE_COPY_CAPTURE
  if (g.imageCopy != nullptr) ext_image_copy_capture_manager_v1_destroy(g.imageCopy);
  if (g.outputSources != nullptr) {
    ext_output_image_capture_source_manager_v1_destroy(g.outputSources);
  }
#endif
  if (g.viewporter != nullptr) wp_viewporter_destroy(g.viewporter);
  if (g.xdgOutputs != nullptr) zxdg_output_manager_v1_destroy(g.xdgOutputs);
  if (g.screencopy != nullptr) zwlr_screencopy_manager_v1_destroy(g.screencopy);
  if (g.wmBase != nullptr) xdg_wm_base_destroy(g.wmBase);
  if (g.layerShell != nullptr) {
    // The layer shell has a destroy request only since version 3. Below that, just the client's
    // proxy is freed, as sending the request would be a protocol error.
    if (g.layerShellVersion >= 3) {
      zwlr_layer_shell_v1_destroy(g.layerShell);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(g.layerShell));
    }
  }
  if (g.seat != nullptr) {
    // The same split for the seat: release is a request since version 5, while wl_seat_destroy
    // frees the proxy and tells the compositor nothing.
    if (wl_seat_get_version(g.seat) >= 5) {
      wl_seat_release(g.seat);
    } else {
      wl_seat_destroy(g.seat);
    }
  }
  if (g.shm != nullptr) wl_shm_destroy(g.shm);
  if (g.compositor != nullptr) wl_compositor_destroy(g.compositor);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  // Sends the destroy and release requests queued above, which the disconnect would otherwise
  // drop.
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

void Connection::Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                        uint32_t version) {
  auto* self = static_cast<Connection*>(data);
  Globals& g = self->globals_;
  const std::string_view which(interface);
  // The null test here and in the branches below keeps the first global of its kind; a second one
  // falls through the whole chain and is ignored. Outputs are the exception, with no such test.
  if (which == wl_compositor_interface.name && g.compositor == nullptr) {
    g.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4,
                                       &g.compositorVersion);
  } else if (which == wl_shm_interface.name && g.shm == nullptr) {
    g.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (which == wl_seat_interface.name && g.seat == nullptr) {
    g.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
    if (self->onSeatAdded) self->onSeatAdded();
  } else if (which == zwlr_layer_shell_v1_interface.name && g.layerShell == nullptr) {
    g.layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface,
                                             version, 4, &g.layerShellVersion);
  } else if (which == xdg_wm_base_interface.name && g.wmBase == nullptr) {
    g.wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(g.wmBase, &kWmBaseListener, nullptr);
  } else if (which == zwlr_screencopy_manager_v1_interface.name && g.screencopy == nullptr) {
    g.screencopy = Bind<zwlr_screencopy_manager_v1>(
        registry, name, &zwlr_screencopy_manager_v1_interface, version, 3, &g.screencopyVersion);
  } else if (which == zxdg_output_manager_v1_interface.name && g.xdgOutputs == nullptr) {
    g.xdgOutputs = Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface,
                                                version, 3, &g.xdgOutputsVersion);
  } else if (which == wp_viewporter_interface.name && g.viewporter == nullptr) {
    g.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
#ifdef VITRASCOPE_HAVE_IMAGE_COPY_CAPTURE
  } else if (which == ext_image_copy_capture_manager_v1_interface.name && g.imageCopy == nullptr) {
    g.imageCopy = Bind<ext_image_copy_capture_manager_v1>(
        registry, name, &ext_image_copy_capture_manager_v1_interface, version, 1);
  } else if (which == ext_output_image_capture_source_manager_v1_interface.name &&
             g.outputSources == nullptr) {
    g.outputSources = Bind<ext_output_image_capture_source_manager_v1>(
        registry, name, &ext_output_image_capture_source_manager_v1_interface, version, 1);
#endif
  } else if (which == wl_output_interface.name) {
    if (!self->onOutputAdded) {
      // Kept as name and version, not bound: an output describes itself right after the bind, and
      // libwayland discards events for a proxy without a listener.
      self->earlyOutputs_.emplace_back(name, version);
      return;
    }
    self->onOutputAdded(name, Bind<wl_output>(registry, name, &wl_output_interface, version, 3));
  }
}

// An output that goes before it was bound is just forgotten, since nobody was told of it and
// binding its name later would fail. Any other name is passed on whatever its kind, so
// onGlobalRemoved has to ignore names it does not know.
void Connection::GlobalRemove(void* data, wl_registry* /*registry*/, uint32_t name) {
  auto* self = static_cast<Connection*>(data);
  auto& early = self->earlyOutputs_;
  for (auto it = early.begin(); it != early.end(); ++it) {
    if (it->first != name) continue;
    early.erase(it);
    return;
  }
  if (self->onGlobalRemoved) self->onGlobalRemoved(name);
}

// A display error is fatal and stays set, so once this is true it remains true.
bool Connection::Lost() const { return lost_ || wl_display_get_error(display_) != 0; }

bool Connection::Roundtrip() {
  if (Lost()) return false;
  if (wl_display_roundtrip(display_) < 0) lost_ = true;
  return !Lost();
}

bool Connection::Flush() {
  if (Lost()) return false;
  // EAGAIN: the socket is full; what is left goes at the next flush.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) lost_ = true;
  return !Lost();
}

// Handles what is queued, sends requests, waits, then reads and handles what came. `wakeFd` is
// only watched, not read: it keeps ending the wait until its owner drains it.
bool Connection::Dispatch(int timeoutMs, int wakeFd) {
  if (Lost()) return false;
  // prepare_read fails while events are still queued. They are handled first, or poll could sleep
  // although there is work already read from the socket.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) {
      lost_ = true;
      return false;
    }
  }
  // Without this the wait could be for replies to requests that never left.
  Flush();
  pollfd fds[2] = {{wl_display_get_fd(display_), POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const int count = wakeFd >= 0 ? 2 : 1;
  const int ready = poll(fds, count, timeoutMs);
  // Hangup and error count as readable so that the read meets the broken connection and sets
  // lost_. A timeout, a wake by `wakeFd` alone or a poll cut short by a signal (-1) goes to the
  // cancel and is no loss.
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    if (wl_display_read_events(display_) < 0) lost_ = true;
  } else {
    // A successful prepare_read must be followed by a read or a cancel; otherwise another reader
    // of this display would wait forever.
    wl_display_cancel_read(display_);
  }
  // read_events only queues; the listeners run here.
  if (!lost_ && wl_display_dispatch_pending(display_) < 0) lost_ = true;
  return !Lost();
}

}  // namespace platform::wayland
