// A window that tells which keys reach it, for checking that keys typed
// under the saver reach no hidden window: an xdg_toplevel of one grey
// colour that prints "ready" once it is on the screen, "focus" and "blur"
// as the keyboard comes and goes, and "key CODE" for each key pressed.
//
//   vitrascope-key-window
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

// Connects to the Wayland compositor, shows one plain toplevel and reports its keyboard events on
// stdout. Every listener gets a pointer to the one Window that main keeps on its stack. OnGlobal
// fills in the bound globals, OnCapabilities adds or drops the keyboard, and the two configure
// handlers pass on the size and draw the picture. Nothing runs outside dispatch: main first waits
// for the globals, then commits an empty surface, dispatches until the first picture is committed,
// and then serves events until the connection fails.
struct Window {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_keyboard* keyboard = nullptr;
  wl_surface* surface = nullptr;
  wl_buffer* buffer = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  bool shown = false;
};

// Flushes each line, because stdout into a pipe is block buffered and a waiting reader would
// otherwise see nothing. Formats without a conversion simply ignore value.
void Say(const char* format, unsigned value = 0) {
  std::printf(format, value);
  std::fflush(stdout);
}

// The descriptor belongs to the receiver, so it is closed even though the keymap goes unread;
// otherwise each keymap event would leak one.
void OnKeymap(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) { Say("focus\n"); }
void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) { Say("blur\n"); }
// The code is the raw evdev one, with no layout applied: KEY_A prints "key 30". Releases print
// nothing.
void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) Say("key %u\n", key);
}
void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void OnRepeat(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboard = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeat};

// The keyboard follows the seat: a virtual keyboard comes and goes with wtype.
void OnCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto* window = static_cast<Window*>(data);
  const bool has = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  // Capabilities may be announced again with the keyboard bit unchanged; the null checks keep that
  // from making a second keyboard or releasing one twice.
  if (has && window->keyboard == nullptr) {
    window->keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(window->keyboard, &kKeyboard, window);
  } else if (!has && window->keyboard != nullptr) {
    wl_keyboard_release(window->keyboard);
    window->keyboard = nullptr;
  }
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeat = {OnCapabilities, OnSeatName};

void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBase = {OnPing};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* window = static_cast<Window*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    // Version 4 brings wl_surface_damage_buffer, which OnSurfaceConfigure calls.
    window->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    window->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && window->seat == nullptr) {
    // Only the first seat announced is kept. Version 5 covers wl_keyboard_release, which came with
    // version 3.
    window->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 5));
    wl_seat_add_listener(window->seat, &kSeat, window);
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    window->wmBase =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(window->wmBase, &kWmBase, window);
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

// One grey buffer of the configured size.
wl_buffer* GreyBuffer(wl_shm* shm, int32_t width, int32_t height) {
  // XRGB8888 takes four bytes a pixel: 320 x 240 gives a stride of 1280 and a size of 307200
  // bytes.
  const int32_t stride = width * 4;
  const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
  const int fd = memfd_create("vitrascope-key-window", MFD_CLOEXEC);
  // A new memfd is empty; it must have its full length before the mapping is written to.
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return nullptr;
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) return nullptr;
  // One byte value everywhere gives equal red, green and blue; the fourth byte is ignored in this
  // format.
  std::memset(pixels, 0x80, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
  // The pool and the descriptor can go at once: the compositor keeps the memory as long as the
  // buffer made from it exists.
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

void OnSurfaceConfigure(void* data, xdg_surface* xdgSurface, uint32_t serial) {
  auto* window = static_cast<Window*>(data);
  // The acknowledgement has to precede the commit that answers this configure. Later configures
  // are acknowledged too, but the first buffer stays.
  xdg_surface_ack_configure(xdgSurface, serial);
  if (window->buffer != nullptr) return;
  // A width or height of 0 leaves the choice to the client, hence the 320 x 240 fallback.
  window->buffer = GreyBuffer(window->shm, window->width > 0 ? window->width : 320,
                              window->height > 0 ? window->height : 240);
  wl_surface_attach(window->surface, window->buffer, 0, 0);
  wl_surface_damage_buffer(window->surface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(window->surface);
  window->shown = true;
}
const xdg_surface_listener kXdgSurface = {OnSurfaceConfigure};

// Only stores the size: the xdg_surface configure that follows ends the batch, and
// OnSurfaceConfigure uses the values there.
void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* window = static_cast<Window*>(data);
  window->width = width;
  window->height = height;
}
void OnToplevelClose(void*, xdg_toplevel*) {}
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                         OnToplevelCapabilities};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "vitrascope-key-window: no Wayland display\n");
    return 1;
  }
  Window window;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, &window);
  // The registry's announcements arrive during this round trip, so the globals can be checked
  // right after it.
  wl_display_roundtrip(display);
  if (window.compositor == nullptr || window.shm == nullptr || window.wmBase == nullptr ||
      window.seat == nullptr) {
    std::fprintf(stderr, "vitrascope-key-window: no compositor, shm, seat or xdg_wm_base\n");
    return 1;
  }
  window.surface = wl_compositor_create_surface(window.compositor);
  xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(window.wmBase, window.surface);
  xdg_surface_add_listener(xdgSurface, &kXdgSurface, &window);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_add_listener(toplevel, &kToplevel, &window);
  xdg_toplevel_set_title(toplevel, "keys");
  // The first commit must carry no buffer; it asks for the initial configure, and attaching one
  // earlier is a protocol error.
  wl_surface_commit(window.surface);
  while (!window.shown && wl_display_dispatch(display) >= 0) {
  }
  // shown only means that the commit was queued. The round trip sends it and waits until the
  // compositor has handled it; a "focus" may be printed before "ready" here.
  wl_display_roundtrip(display);
  Say("ready\n");
  while (wl_display_dispatch(display) >= 0) {
  }
  return 0;
}
