// BACKEND      wayland: the keyboard's focus.
// SUPPORTS     wl_seat capabilities (a keyboard gained or lost),
//              wl_keyboard enter/leave on our covers.
// LIMITATIONS  keys, modifiers and the keymap are not read: they end nothing.
// DEPENDS      libwayland-client.
#include "platform/wayland/WaylandKeyboard.h"

#include <unistd.h>

namespace platform::wayland {
namespace {

void Keymap(void*, wl_keyboard*, uint32_t /*format*/, int32_t fd, uint32_t /*size*/) {
  // Ours to close, though never read.
  close(fd);
}
void Enter(void* data, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  static_cast<Keyboard*>(data)->Entered(surface);
}
void Leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
  static_cast<Keyboard*>(data)->Left();
}
void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void RepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}
const wl_keyboard_listener kKeyboardListener = {.keymap = Keymap,
                                                .enter = Enter,
                                                .leave = Leave,
                                                .key = Key,
                                                .modifiers = Modifiers,
                                                .repeat_info = RepeatInfo};

}  // namespace

Keyboard::~Keyboard() { Release(); }

void Keyboard::Follow(wl_seat* seat, uint32_t capabilities) {
  const bool has = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (has == (keyboard_ != nullptr)) return;
  watch_.Device(LockWatch::Input::kKeyboard, has, LockWatch::Clock::now());
  if (!has) {
    Release();
    return;
  }
  keyboard_ = wl_seat_get_keyboard(seat);
  wl_keyboard_add_listener(keyboard_, &kKeyboardListener, this);
}

void Keyboard::Entered(wl_surface* surface) {
  if (surface == nullptr || wl_surface_get_user_data(surface) == nullptr) return;
  watch_.Entered(LockWatch::Input::kKeyboard);
}

void Keyboard::Left() { watch_.Left(LockWatch::Input::kKeyboard, LockWatch::Clock::now()); }

void Keyboard::Release() {
  if (keyboard_ == nullptr) return;
  if (wl_keyboard_get_version(keyboard_) >= 3) {
    wl_keyboard_release(keyboard_);
  } else {
    wl_keyboard_destroy(keyboard_);
  }
  keyboard_ = nullptr;
}

}  // namespace platform::wayland
