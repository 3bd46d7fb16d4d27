/*
 * Boils pointer and keyboard events down to one deadline, until_. Await sets it only while armed,
 * with a device present and no input inside a cover; an entry or a lost device clears it. Locked
 * compares it with the caller's time, so no timer runs here.
 */
#include "platform/wayland/WaylandLockWatch.h"

namespace platform::wayland {

void LockWatch::Await(Clock::time_point until) {
  if (armed_ && !Held() && AnyDevice()) until_ = until;
}

void LockWatch::Arm(Clock::time_point now) {
  armed_ = true;
  until_.reset();
  Await(now + kFirstHold);
}

void LockWatch::Disarm() {
  armed_ = false;
  until_.reset();
}

void LockWatch::Device(Input which, bool present, Clock::time_point now) {
  State& state = Of(which);
  if (state.present == present) return;
  state.present = present;
  if (present) {
    Await(now + kFirstHold);
    return;
  }
  // A device that goes is no lock: its leave came just before.
  state.inside = false;
  until_.reset();
}

void LockWatch::Entered(Input which) {
  Of(which).inside = true;
  until_.reset();
}

void LockWatch::Left(Input which, Clock::time_point now) {
  State& state = Of(which);
  // Keyboard::Left forwards each leave, even for surfaces Entered ignored; those must not move the
  // deadline.
  if (!state.inside) return;
  state.inside = false;
  Await(now + kLeaveGrace);
}

bool LockWatch::Locked(Clock::time_point now) const {
  return armed_ && until_.has_value() && now >= *until_;
}

std::optional<LockWatch::Clock::time_point> LockWatch::Deadline() const {
  if (!armed_) return std::nullopt;
  return until_;
}

}  // namespace platform::wayland
