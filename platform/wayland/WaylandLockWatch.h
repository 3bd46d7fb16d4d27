// Whether a screen lock has taken the seat from our covers. A lock that
// a compositor draws as one more overlay surface (the input inhibitor)
// lies below covers that came first, so the saver must get out of its way:
// the lock shows itself only by taking the pointer and the keyboard focus
// from our covers for good. A saver started under such a lock never gets
// them at all. Plain types only, for tests.
#pragma once

#include <chrono>
#include <optional>

namespace platform::wayland {

class LockWatch {
 public:
  using Clock = std::chrono::steady_clock;
  enum class Input { kPointer, kKeyboard };

  // Time for the seat's input to reach covers just shown, or to come to
  // them from a device just added: the compositor hands it over as it
  // maps them, within milliseconds; a second leaves room for a loaded
  // machine.
  static constexpr std::chrono::milliseconds kFirstHold{1000};
  // Time for input that left one cover to enter another: the compositor
  // sends the leave and the enter together (crossing outputs, the layout
  // changing), and a device that goes sends its leave just before the
  // seat loses it.
  static constexpr std::chrono::milliseconds kLeaveGrace{250};

  // The covers show (Arm) or are gone (Disarm); only shown covers are watched.
  void Arm(Clock::time_point now);
  void Disarm();
  // The seat gained or lost a pointer or a keyboard.
  void Device(Input which, bool present, Clock::time_point now);
  // The input entered or left one of our covers.
  void Entered(Input which);
  void Left(Input which, Clock::time_point now);

  // True once the input has stayed away from the covers past its time.
  bool Locked(Clock::time_point now) const;
  // When Locked may turn true; none while nothing is awaited.
  std::optional<Clock::time_point> Deadline() const;

 private:
  struct State {
    bool present = false;
    bool inside = false;
  };
  State& Of(Input which) { return which == Input::kPointer ? pointer_ : keyboard_; }
  bool Held() const { return pointer_.inside || keyboard_.inside; }
  bool AnyDevice() const { return pointer_.present || keyboard_.present; }
  void Await(Clock::time_point until);

  State pointer_;
  State keyboard_;
  bool armed_ = false;
  std::optional<Clock::time_point> until_;
};

}  // namespace platform::wayland
