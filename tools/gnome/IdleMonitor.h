// GNOME's idle time, which it gives no Wayland client: an idle watch of
// org.gnome.Mutter.IdleMonitor on the session bus, held for as long as the
// connection lasts (the watch fires to its owner only).
#pragma once

#include <cstdint>
#include <string>

struct sd_bus;
struct sd_bus_slot;

namespace gnome {

class IdleMonitor {
 public:
  IdleMonitor();
  ~IdleMonitor();
  IdleMonitor(const IdleMonitor&) = delete;
  IdleMonitor& operator=(const IdleMonitor&) = delete;

  // Connects and asks for a watch that fires each time the user has been
  // idle for `idleMs`. False, with a one-line reason, when there is no
  // session bus or no idle monitor on it.
  bool Watch(uint64_t idleMs, std::string* why);

  // Waits up to `timeoutMs` for the bus; true once the watch has fired
  // since the last call (then `*fired`). False, with the reason, when the
  // connection is lost (the session ended).
  bool Wait(int timeoutMs, bool* fired, std::string* why);

 private:
  // What the signal handler reaches.
  struct State {
    uint32_t watch = 0;
    bool fired = false;
  };
  sd_bus* bus_ = nullptr;
  sd_bus_slot* slot_ = nullptr;
  State state_;
};

}  // namespace gnome
