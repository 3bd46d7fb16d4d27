// BACKEND      wayland: GNOME Shell's overview left before the covers map.
// SUPPORTS     the OverviewActive property of org.gnome.Shell on the
//              session bus, set to false.
// LIMITATIONS  the overview stays closed after the saver ends; 500 ms at
//              most for each call, and GNOME Shell is never started for it.
// DEPENDS      sd-bus (libsystemd).
#include "platform/wayland/WaylandGnomeOverview.h"

#include <systemd/sd-bus.h>

#include <cstdint>

namespace platform::wayland {
namespace {

constexpr const char* kShell = "org.gnome.Shell";
constexpr const char* kShellPath = "/org/gnome/Shell";
constexpr uint64_t kCallTimeoutUs = 500'000;

}  // namespace

// Set without reading it first: closing a closed overview does nothing, and
// a read that a busy GNOME Shell answers late would skip the close. A set
// answered late is still carried out, only after the covers map.
void LeaveGnomeOverview() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return;
  sd_bus_message* call = nullptr;
  if (sd_bus_message_new_method_call(bus, &call, kShell, kShellPath,
                                     "org.freedesktop.DBus.Properties", "Set") >= 0 &&
      sd_bus_message_set_auto_start(call, 0) >= 0 &&
      sd_bus_message_append(call, "ssv", kShell, "OverviewActive", "b", 0) >= 0) {
    sd_bus_call(bus, call, kCallTimeoutUs, nullptr, nullptr);
  }
  sd_bus_message_unref(call);
  sd_bus_flush_close_unref(bus);
}

}  // namespace platform::wayland
