// The seat's keyboard, for its focus only: whether one of our covers has
// it, which a screen lock takes away. Keys end nothing and are not read.
#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "platform/wayland/WaylandLockWatch.h"

namespace platform::wayland {

class Keyboard {
 public:
  explicit Keyboard(LockWatch& watch) : watch_(watch) {}
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The seat's capabilities: a keyboard gained or lost.
  void Follow(wl_seat* seat, uint32_t capabilities);

  // Handlers.
  void Entered(wl_surface* surface);
  void Left();

 private:
  void Release();
  LockWatch& watch_;
  wl_keyboard* keyboard_ = nullptr;
};

}  // namespace platform::wayland
