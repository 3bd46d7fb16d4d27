// BACKEND      GNOME: the idle time from org.gnome.Mutter.IdleMonitor.
// SUPPORTS     one idle watch on /org/gnome/Mutter/IdleMonitor/Core, its
//              WatchFired signal; it fires again after the next activity.
// LIMITATIONS  GNOME only (no other desktop offers the interface).
// DEPENDS      sd-bus (libsystemd).
#include "tools/gnome/IdleMonitor.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>

namespace gnome {
namespace {

constexpr const char* kMonitor = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kCore = "/org/gnome/Mutter/IdleMonitor/Core";

// sd-bus reports failure as a negative errno, so the sign is turned back before the lookup: -2 is
// looked up as 2.
std::string Errno(int negative) { return std::strerror(-negative); }

}  // namespace

IdleMonitor::IdleMonitor() = default;

// The match slot goes before the bus it belongs to. Both calls accept null, so a monitor whose
// Watch was not called, or failed partway, is torn down the same way.
IdleMonitor::~IdleMonitor() {
  sd_bus_slot_unref(slot_);
  sd_bus_flush_close_unref(bus_);
}

bool IdleMonitor::Watch(uint64_t idleMs, std::string* why) {
  int r = sd_bus_open_user(&bus_);
  if (r < 0) {
    *why = "no session bus (" + Errno(r) + "): start it from the desktop session";
    return false;
  }
  const sd_bus_message_handler_t onFired = [](sd_bus_message* message, void* data, sd_bus_error*) {
    auto* state = static_cast<State*>(data);
    uint32_t id = 0;
    // A signal that carries another watch's id is ignored.
    if (sd_bus_message_read(message, "u", &id) >= 0 && id == state->watch) state->fired = true;
    return 0;
  };
  // The match is made before the watch is asked for, so that no firing can slip between the two.
  // The bus keeps the address of state_, which must therefore outlive the slot.
  r = sd_bus_match_signal(bus_, &slot_, kMonitor, kCore, kMonitor, "WatchFired", onFired, &state_);
  if (r < 0) {
    *why = "cannot listen on the session bus: " + Errno(r);
    return false;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  r = sd_bus_call_method(bus_, kMonitor, kCore, kMonitor, "AddIdleWatch", &error, &reply, "t",
                         idleMs);
  if (r < 0) {
    // Both names mean that nothing owns the service on this bus; other errors are passed on with
    // their own text.
    const bool missing = sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                         sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
    *why = missing ? "GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) is not on the session "
                     "bus: this starter is for GNOME; elsewhere swayidle starts the saver"
                   : std::string("GNOME's idle monitor refused a watch: ") +
                         (error.message != nullptr ? error.message : Errno(r).c_str());
    // Freed only now, because the reason above is built from error.message.
    sd_bus_error_free(&error);
    return false;
  }
  r = sd_bus_message_read(reply, "u", &state_.watch);
  sd_bus_message_unref(reply);
  if (r < 0) {
    *why = "GNOME's idle monitor gave no watch: " + Errno(r);
    return false;
  }
  return true;
}

bool IdleMonitor::Wait(int timeoutMs, bool* fired, std::string* why) {
  *fired = false;
  int r = 0;
  // sd_bus_process handles at most one message a call, so it runs until it returns 0. Sleeping
  // with a message still queued would delay it.
  while ((r = sd_bus_process(bus_, nullptr)) > 0) {
  }
  if (r >= 0 && !state_.fired) {
    // sd_bus_wait takes microseconds: 200 ms becomes 200000.
    r = sd_bus_wait(bus_, static_cast<uint64_t>(timeoutMs) * 1000);
    // An interrupted sleep counts as a quiet one, not as a lost bus.
    if (r == -EINTR) r = 0;
    while (r >= 0 && (r = sd_bus_process(bus_, nullptr)) > 0) {
    }
  }
  if (r < 0) {
    *why = "the session bus went away (" + Errno(r) + ")";
    return false;
  }
  *fired = state_.fired;
  // Cleared once reported, so several firings between two calls count as one.
  state_.fired = false;
  return true;
}

}  // namespace gnome
