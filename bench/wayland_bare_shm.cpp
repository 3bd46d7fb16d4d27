// The compositor's bare limit for a full-screen frame, the baseline of the
// saver's Wayland figures (bench/wayland_figures.sh): one overlay layer
// surface over the first output (a fullscreen toplevel where there is no
// layer shell, as on GNOME), two wl_shm buffers, each frame every pixel
// written, the whole surface damaged and committed, the next frame when the
// compositor's frame callback comes. Nothing else is computed.
//
//   vitrascope-wayland-bare-shm SECONDS
//
// Prints "bare-shm: frames=N seconds=S first_frame_ms=X", first_frame_ms
// from its start to the first frame callback.
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The protocol names an argument `namespace`, a C++ keyword.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-shell-client-protocol.h"

namespace {

// The monotonic clock does not jump when the wall clock is set, so differences between two calls
// are real durations.
double NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// One of the two images in the shared memory. While busy is set the compositor may still be
// reading the pixels, so the frame loop must not write them.
struct Buffer {
  wl_buffer* buffer = nullptr;
  uint32_t* pixels = nullptr;
  bool busy = false;
};

// The state the listeners and main share: main passes its address as listener data, and the
// handlers change it while main dispatches events. A protocol object stays null when the
// compositor does not announce it.
struct Client {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  xdg_wm_base* wmBase = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  bool configured = false;
  // Starts true because the first frame has no earlier callback to wait for.
  bool frameDue = true;
  Buffer buffers[2];
};

// Runs once for each global the compositor announces, during the roundtrip in main. The compositor
// is bound at version 4 because wl_surface_damage_buffer first appears there.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* client = static_cast<Client*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    client->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    client->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    client->layerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    client->wmBase =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

// The size arrives with the event and must be acknowledged before the commit that attaches the
// first buffer. Setting configured ends the wait in main.
void OnConfigure(void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width,
                 uint32_t height) {
  auto* client = static_cast<Client*>(data);
  client->width = width;
  client->height = height;
  client->configured = true;
  zwlr_layer_surface_v1_ack_configure(surface, serial);
}
void OnClosed(void*, zwlr_layer_surface_v1*) { std::exit(1); }
const zwlr_layer_surface_v1_listener kLayerSurface = {OnConfigure, OnClosed};

// A client that leaves pings unanswered may be treated as hung.
void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBase = {OnPing};
// The toplevel's size comes first, its surface's configure after.
void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* client = static_cast<Client*>(data);
  // A zero size means the compositor leaves the choice to the client; the last known size is then
  // kept.
  if (width > 0 && height > 0) {
    client->width = static_cast<uint32_t>(width);
    client->height = static_cast<uint32_t>(height);
  }
}
void OnToplevelClose(void*, xdg_toplevel*) { std::exit(1); }
// This event and the capabilities event belong to later versions than the 1 bound in OnGlobal, so
// these two handlers only fill their listener slots.
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                         OnToplevelCapabilities};
void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* client = static_cast<Client*>(data);
  xdg_surface_ack_configure(surface, serial);
  // Without a size there is nothing to allocate, so configured stays false and main goes on
  // waiting.
  if (client->width > 0 && client->height > 0) client->configured = true;
}
const xdg_surface_listener kXdgSurface = {OnSurfaceConfigure};

void OnRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener kBuffer = {OnRelease};

// A frame callback fires once, so it is destroyed here and the loop requests a new one with each
// commit.
void OnFrameDone(void* data, wl_callback* callback, uint32_t) {
  static_cast<Client*>(data)->frameDue = true;
  wl_callback_destroy(callback);
}
const wl_callback_listener kFrame = {OnFrameDone};

// Places both images end to end in one anonymous file shared with the compositor. At 1920 x 1080 a
// row takes 7680 bytes and an image 8294400, so the second image starts at byte 8294400 of
// 16588800.
bool MakeBuffers(Client* client) {
  const size_t stride = client->width * 4;
  const size_t one = stride * client->height;
  const int fd = memfd_create("vitrascope-bare-shm", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(one * 2)) != 0) return false;
  void* memory = mmap(nullptr, one * 2, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return false;
  wl_shm_pool* pool = wl_shm_create_pool(client->shm, fd, static_cast<int32_t>(one * 2));
  for (int i = 0; i < 2; ++i) {
    Buffer& b = client->buffers[i];
    // Every compositor has to support XRGB8888, so the formats wl_shm announces need no listener.
    b.buffer = wl_shm_pool_create_buffer(
        pool, static_cast<int32_t>(one * i), static_cast<int32_t>(client->width),
        static_cast<int32_t>(client->height), static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    b.pixels = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(memory) + one * i);
    wl_buffer_add_listener(b.buffer, &kBuffer, &b);
  }
  // The buffers keep the pool's memory alive, and the mapping outlasts the descriptor, so both
  // handles can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const double start = NowMs();
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "bare-shm: no Wayland display\n");
    return 1;
  }
  Client client;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &client);
  // Waits until the compositor has answered, by which time OnGlobal has seen the globals; the null
  // checks below depend on it.
  wl_display_roundtrip(display);
  if (client.compositor == nullptr || client.shm == nullptr ||
      (client.layerShell == nullptr && client.wmBase == nullptr)) {
    std::fprintf(stderr, "bare-shm: no compositor, wl_shm, layer shell or xdg_wm_base\n");
    return 1;
  }
  wl_surface* surface = wl_compositor_create_surface(client.compositor);
  if (client.layerShell != nullptr) {
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        client.layerShell, surface, nullptr, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "bare-shm");
    zwlr_layer_surface_v1_set_anchor(
        layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // With -1 the surface ignores the space other surfaces reserve, so it also covers panels.
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_add_listener(layer, &kLayerSurface, &client);
  } else {
    xdg_wm_base_add_listener(client.wmBase, &kWmBase, nullptr);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(client.wmBase, surface);
    xdg_surface_add_listener(xdgSurface, &kXdgSurface, &client);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &kToplevel, &client);
    xdg_toplevel_set_fullscreen(toplevel, nullptr);
  }
  // This commit carries no buffer: it asks for the first configure, and a buffer may be attached
  // only after that has been acknowledged.
  wl_surface_commit(surface);
  while (!client.configured && wl_display_dispatch(display) >= 0) {
  }
  // The buffers can be made only now, because their size comes from the configure event.
  if (!client.configured || !MakeBuffers(&client)) {
    std::fprintf(stderr, "bare-shm: no configure or no buffers\n");
    return 1;
  }

  long frames = 0;
  double firstFrame = 0;
  double measureStart = 0;
  uint32_t shade = 0;
  while (wl_display_dispatch_pending(display) >= 0) {
    if (client.frameDue) {
      // One frame committed and frameDue set again means the first callback has come. The other
      // buffer has not been used yet, so this pass goes on to a second frame and the branch runs
      // once.
      if (frames == 1) {
        firstFrame = NowMs() - start;
        measureStart = NowMs();
      }
      if (frames > 0 && NowMs() - measureStart >= seconds * 1e3) break;
      // When the compositor holds both buffers, frameDue stays true and the loop draws as soon as
      // a release arrives.
      Buffer* free = !client.buffers[0].busy   ? &client.buffers[0]
                     : !client.buffers[1].busy ? &client.buffers[1]
                                               : nullptr;
      if (free != nullptr) {
        // Adds one to each colour byte, 0x010101 then 0x020202, and the mask drops any carry out
        // of the 24 bits. Since shade changes, each pixel differs from the frame before.
        shade = (shade + 0x010101) & 0xffffff;
        const size_t count = size_t{client.width} * client.height;
        for (size_t i = 0; i < count; ++i) free->pixels[i] = shade ^ static_cast<uint32_t>(i);
        free->busy = true;
        client.frameDue = false;
        wl_surface_attach(surface, free->buffer, 0, 0);
        // Damage is clipped to the surface, so the oversized rectangle covers it whole at any
        // size.
        wl_surface_damage_buffer(surface, 0, 0, INT32_MAX, INT32_MAX);
        // The callback request belongs to the next commit, so it has to come before it.
        wl_callback_add_listener(wl_surface_frame(surface), &kFrame, &client);
        wl_surface_commit(surface);
        ++frames;
      }
    }
    // Sends the requests, then blocks until events arrive; a frame callback or a buffer release is
    // what lets a later pass draw.
    if (wl_display_flush(display) < 0 || wl_display_dispatch(display) < 0) {
      std::fprintf(stderr, "bare-shm: the compositor went away\n");
      return 1;
    }
  }
  const double measured = (NowMs() - measureStart) / 1e3;
  // The first frame opens the measured window: frames - 2 periods in it.
  std::printf("bare-shm: frames=%ld seconds=%.3f first_frame_ms=%.1f width=%u height=%u\n",
              frames - 2, measured, firstFrame, client.width, client.height);
  wl_display_disconnect(display);
  return 0;
}
