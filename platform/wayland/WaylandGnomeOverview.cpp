// BACKEND      wayland: GNOME Shell's overview left before the covers map.
// SUPPORTS     the OverviewActive property of org.gnome.Shell on the
//              session bus, read and, when true, set to false.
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

bool OverviewActive(sd_bus* bus) {
  sd_bus_message* call = nullptr;
  if (sd_bus_message_new_method_call(bus, &call, kShell, kShellPath,
                                     "org.freedesktop.DBus.Properties", "Get") < 0) {
    return false;
  }
  sd_bus_message_set_auto_start(call, 0);
  sd_bus_message* reply = nullptr;
  int active = 0;
  if (sd_bus_message_append(call, "ss", kShell, "OverviewActive") >= 0 &&
      sd_bus_call(bus, call, kCallTimeoutUs, nullptr, &reply) >= 0 &&
      sd_bus_message_read(reply, "v", "b", &active) < 0) {
    active = 0;
  }
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  return active != 0;
}

}  // namespace

void LeaveGnomeOverview() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return;
  if (OverviewActive(bus)) {
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus, &call, kShell, kShellPath,
                                       "org.freedesktop.DBus.Properties", "Set") >= 0 &&
        sd_bus_message_append(call, "ssv", kShell, "OverviewActive", "b", 0) >= 0) {
      sd_bus_call(bus, call, kCallTimeoutUs, nullptr, nullptr);
    }
    sd_bus_message_unref(call);
  }
  sd_bus_flush_close_unref(bus);
}

}  // namespace platform::wayland
