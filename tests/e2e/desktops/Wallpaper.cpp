// A known desktop for tests on a compositor that draws none of its own
// (KWin without Plasma's shell): a layer surface on the background layer
// of every output, filled at the output's own pixels with a pattern that
// differs from output to output. Prints "ready" once every output shows
// it, then stays until its stdin closes.
//
//   vitrascope-wallpaper
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// An argument of the layer shell's is named "namespace".
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

namespace {

// Holds what one output needs, from its announcement to its picture: OnGlobal creates it, OnScale
// sets its scale, main gives it a surface and a layer role, and OnConfigure draws the buffer and
// sets shown. Its address is the listeners' data pointer, so it must not move.
struct Paper {
  // Points at Desktop's field rather than copying it, since an output may be announced before
  // wl_shm; it is read only in OnConfigure, after main has checked that the global is there.
  wl_shm** shm = nullptr;  // the desktop's, bound in any order
  wl_output* output = nullptr;
  int index = 0;
  int32_t scale = 1;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  wl_buffer* buffer = nullptr;
  bool shown = false;
};

// The bound globals, filled by OnGlobal during main's first roundtrip. Papers are held by pointer
// so that a growing vector leaves the addresses given to listeners valid.
struct Desktop {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  zwlr_layer_shell_v1* layerShell = nullptr;
  std::vector<std::unique_ptr<Paper>> papers;
};

void OnGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                const char*, int32_t) {}
void OnMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void OnDone(void*, wl_output*) {}
// Must arrive before the layer surface is configured, because OnConfigure multiplies the buffer's
// size by it; an output that sends no scale keeps 1.
void OnScale(void* data, wl_output*, int32_t factor) { static_cast<Paper*>(data)->scale = factor; }
void OnText(void*, wl_output*, const char*) {}
const wl_output_listener kOutput = {.geometry = OnGeometry,
                                    .mode = OnMode,
                                    .done = OnDone,
                                    .scale = OnScale,
                                    .name = OnText,
                                    .description = OnText};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* desktop = static_cast<Desktop*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // Version 4 is needed for wl_surface_damage_buffer, which OnConfigure calls.
    desktop->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    desktop->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    desktop->layerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto paper = std::make_unique<Paper>();
    // Taken before the push, so outputs count from 0 in the order they are announced.
    paper->index = static_cast<int>(desktop->papers.size());
    paper->shm = &desktop->shm;
    // Version 2 is the first with the scale event; the name and description events come later, in
    // version 4, so OnText only fills the table.
    paper->output =
        static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
    wl_output_add_listener(paper->output, &kOutput, paper.get());
    desktop->papers.push_back(std::move(paper));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

// Bands of colour that change in both directions, so that a melt moves
// something everywhere; the output's index shifts them.
wl_buffer* PatternBuffer(wl_shm* shm, int32_t width, int32_t height, int index) {
  const int32_t stride = width * 4;
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  const int fd = memfd_create("vitrascope-wallpaper", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) return nullptr;
  auto* pixels = static_cast<uint32_t*>(memory);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // Red runs from 0 at the left edge to 255 at the right; the divisor falls back to 1 for a
      // one-pixel width, avoiding a division by zero.
      const uint32_t red = static_cast<uint32_t>(x * 255 / (width > 1 ? width - 1 : 1));
      // Green rises by 8 every 8 rows and wraps after 256. Output 1 starts 5 bands on: row 0 gives
      // 5 % 32 * 8 = 40, where output 0 has 0.
      const uint32_t green = static_cast<uint32_t>((y / 8 + index * 5) % 32 * 8);
      // A checkerboard of 16-pixel squares: 0 and 160 on output 0, 40 and 200 on output 1.
      const uint32_t blue = static_cast<uint32_t>(((x / 16 + y / 16) % 2) * 160 + index * 40);
      pixels[static_cast<size_t>(y) * width + x] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
  }
  munmap(memory, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when
  // queuing the request, so both can go here.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

void OnConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                 uint32_t height) {
  auto* paper = static_cast<Paper*>(data);
  // Each configure must be acknowledged before a commit that answers it, so this comes ahead of
  // the early return.
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  // The picture is drawn once; later configures are only acknowledged, and a size without area
  // waits for another.
  if (paper->buffer != nullptr || width == 0 || height == 0) return;
  // Configure sizes are in surface units: 960 x 540 at scale 2 makes a 1920 x 1080 buffer, which
  // the buffer scale below maps back to 960 x 540.
  paper->buffer = PatternBuffer(*paper->shm, static_cast<int32_t>(width) * paper->scale,
                                static_cast<int32_t>(height) * paper->scale, paper->index);
  wl_surface_set_buffer_scale(paper->surface, paper->scale);
  wl_surface_attach(paper->surface, paper->buffer, 0, 0);
  wl_surface_damage_buffer(paper->surface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(paper->surface);
  paper->shown = true;
}
void OnClosed(void*, zwlr_layer_surface_v1*) {}
const zwlr_layer_surface_v1_listener kLayer = {OnConfigure, OnClosed};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "vitrascope-wallpaper: no Wayland display\n");
    return 1;
  }
  Desktop desktop;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &desktop);
  wl_display_roundtrip(display);
  // The outputs are bound inside the first roundtrip's callbacks, so their events are certain to
  // have come only after a second.
  wl_display_roundtrip(display);  // the outputs' scales
  if (desktop.compositor == nullptr || desktop.shm == nullptr || desktop.layerShell == nullptr ||
      desktop.papers.empty()) {
    std::fprintf(stderr, "vitrascope-wallpaper: no compositor, shm, layer shell or output\n");
    return 1;
  }
  for (auto& paper : desktop.papers) {
    paper->surface = wl_compositor_create_surface(desktop.compositor);
    paper->layer =
        zwlr_layer_shell_v1_get_layer_surface(desktop.layerShell, paper->surface, paper->output,
                                              ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "wallpaper");
    // No size is set, which the protocol allows only when opposite edges are anchored; the
    // compositor then picks the size and sends it in the configure.
    zwlr_layer_surface_v1_set_anchor(
        paper->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                          ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // With -1 the surface ignores the zones panels reserve and reaches under them to the output's
    // edges.
    zwlr_layer_surface_v1_set_exclusive_zone(paper->layer, -1);
    zwlr_layer_surface_v1_add_listener(paper->layer, &kLayer, paper.get());
    // A commit without a buffer asks for the first configure; attaching one before that is a
    // protocol error.
    wl_surface_commit(paper->surface);
  }
  auto allShown = [&desktop] {
    for (const auto& paper : desktop.papers) {
      if (!paper->shown) return false;
    }
    return true;
  };
  while (!allShown()) {
    if (wl_display_dispatch(display) < 0) {
      std::fprintf(stderr, "vitrascope-wallpaper: the connection was lost\n");
      return 1;
    }
  }
  // shown means only that the commit was queued; this waits until the compositor has processed it,
  // so "ready" is not printed early.
  wl_display_roundtrip(display);
  std::printf("ready\n");
  std::fflush(stdout);
  // Until stdin closes, answering the compositor meanwhile.
  pollfd fds[2] = {{.fd = wl_display_get_fd(display), .events = POLLIN, .revents = 0},
                   {.fd = 0, .events = POLLIN, .revents = 0}};
  char ignored[64];
  while (true) {
    // Acknowledgements queued by the last dispatch would otherwise sit unsent while poll sleeps
    // without a timeout.
    wl_display_flush(display);
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN && wl_display_dispatch(display) < 0) return 1;
    // Input is read and dropped; only end of file or a read error ends the loop. A closed pipe may
    // report POLLHUP without POLLIN, hence both flags.
    if (fds[1].revents & (POLLIN | POLLHUP) && read(0, ignored, sizeof ignored) <= 0) break;
  }
  wl_display_disconnect(display);
  return 0;
}
