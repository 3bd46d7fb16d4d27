// BACKEND      wayland: the pointer.
// SUPPORTS     wl_seat capabilities (a pointer gained or lost, passed on
//              to the keyboard), wl_pointer enter/leave/motion in surface
//              coordinates turned into the layout's logical ones, the cursor hidden over our
//              surfaces (set_cursor with no surface).
// LIMITATIONS  buttons, axes and keys are not read: they end nothing.
// DEPENDS      libwayland-client.
#include "platform/wayland/WaylandPointer.h"

namespace platform::wayland {
namespace {

void SeatCapabilities(void* data, wl_seat* /*seat*/, uint32_t capabilities) {
  static_cast<Pointer*>(data)->Capabilities(capabilities);
}
void SeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener kSeatListener = {.capabilities = SeatCapabilities, .name = SeatName};

void Enter(void* data, wl_pointer* /*pointer*/, uint32_t serial, wl_surface* surface, wl_fixed_t x,
           wl_fixed_t y) {
  static_cast<Pointer*>(data)->Entered(serial, surface, wl_fixed_to_double(x),
                                       wl_fixed_to_double(y));
}
void Leave(void* data, wl_pointer* /*pointer*/, uint32_t /*serial*/, wl_surface* surface) {
  static_cast<Pointer*>(data)->Left(surface);
}
void Motion(void* data, wl_pointer* /*pointer*/, uint32_t /*time*/, wl_fixed_t x, wl_fixed_t y) {
  static_cast<Pointer*>(data)->Moved(wl_fixed_to_double(x), wl_fixed_to_double(y));
}
void Button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void Axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void Frame(void*, wl_pointer*) {}
void AxisSource(void*, wl_pointer*, uint32_t) {}
void AxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void AxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void AxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
const wl_pointer_listener kPointerListener = {.enter = Enter,
                                              .leave = Leave,
                                              .motion = Motion,
                                              .button = Button,
                                              .axis = Axis,
                                              .frame = Frame,
                                              .axis_source = AxisSource,
                                              .axis_stop = AxisStop,
                                              .axis_discrete = AxisDiscrete,
                                              .axis_value120 = AxisValue120};

}  // namespace

Pointer::Pointer(Connection& connection, LockWatch& watch, std::function<void()> moved)
    : connection_(connection), watch_(watch), moved_(std::move(moved)) {}

Pointer::~Pointer() {
  if (pointer_ != nullptr) {
    if (wl_pointer_get_version(pointer_) >= 3) {
      wl_pointer_release(pointer_);
    } else {
      wl_pointer_destroy(pointer_);
    }
  }
}

void Pointer::Attach() {
  wl_seat* seat = connection_.globals().seat;
  if (seat == nullptr || seat == seat_) return;
  seat_ = seat;
  wl_seat_add_listener(seat_, &kSeatListener, this);
}

void Pointer::Capabilities(uint32_t capabilities) {
  if (onCapabilities) onCapabilities(seat_, capabilities);
  const bool has = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  if (has == (pointer_ != nullptr)) return;
  watch_.Device(LockWatch::Input::kPointer, has, LockWatch::Clock::now());
  // Gained or lost, the next position is a first one.
  track_.SeatChanged();
  inside_ = false;
  if (has) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, &kPointerListener, this);
    return;
  }
  if (wl_pointer_get_version(pointer_) >= 3) {
    wl_pointer_release(pointer_);
  } else {
    wl_pointer_destroy(pointer_);
  }
  pointer_ = nullptr;
}

void Pointer::Entered(uint32_t serial, wl_surface* surface, double x, double y) {
  if (surface == nullptr) return;
  auto* cover = static_cast<Cover*>(wl_surface_get_user_data(surface));
  if (cover == nullptr) return;
  enterSerial_ = serial;
  inside_ = true;
  watch_.Entered(LockWatch::Input::kPointer);
  originX_ = cover->logicalX();
  originY_ = cover->logicalY();
  ApplyCursor();
  // Crossing from one output's surface to the next is a move like any other.
  if (track_.Enter(originX_ + x, originY_ + y)) {
    lastMotion_ = Clock::now();
    moved_();
  }
}

void Pointer::Left(wl_surface* /*surface*/) {
  inside_ = false;
  watch_.Left(LockWatch::Input::kPointer, LockWatch::Clock::now());
}

void Pointer::Moved(double x, double y) {
  if (!inside_) return;
  lastMotion_ = Clock::now();
  if (track_.Move(originX_ + x, originY_ + y)) moved_();
}

void Pointer::SetCursorHidden(bool hidden) {
  hidden_ = hidden;
  if (inside_) ApplyCursor();
}

void Pointer::ApplyCursor() {
  // Shown, the cursor is whatever the compositor gives our surfaces.
  if (hidden_ && pointer_ != nullptr) wl_pointer_set_cursor(pointer_, enterSerial_, nullptr, 0, 0);
}

}  // namespace platform::wayland
