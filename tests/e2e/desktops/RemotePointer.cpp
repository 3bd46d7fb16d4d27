// A pointer for tests on GNOME Shell, which has no input devices headless:
// a session of Mutter's remote desktop D-Bus API (no PipeWire needed for
// pointer motion), held for as long as this runs, driven by commands.
//
//   vitrascope-remote-pointer     commands from stdin, one a line
//
// Commands: "move DX DY" (relative motion), "click" (the left button
// pressed and released), "quit". Each prints "ok" once
// Mutter has taken it, or a line on stderr and exits 1. It first prints
// "ready" once its session has started.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr const char* kMutter = "org.gnome.Mutter.RemoteDesktop";

int Fail(const std::string& why, sd_bus_error* error = nullptr) {
  std::fprintf(stderr, "vitrascope-remote-pointer: %s%s%s\n", why.c_str(),
               error != nullptr && error->message != nullptr ? ": " : "",
               error != nullptr && error->message != nullptr ? error->message : "");
  return 1;
}

}  // namespace

int main() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return Fail("no session bus");
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  if (sd_bus_call_method(bus, kMutter, "/org/gnome/Mutter/RemoteDesktop", kMutter, "CreateSession",
                         &error, &reply, "") < 0) {
    return Fail("Mutter made no remote desktop session", &error);
  }
  const char* path = nullptr;
  if (sd_bus_message_read(reply, "o", &path) < 0) return Fail("no session path");
  const std::string session = path;
  sd_bus_message_unref(reply);
  const std::string interface = std::string(kMutter) + ".Session";
  if (sd_bus_call_method(bus, kMutter, session.c_str(), interface.c_str(), "Start", &error, nullptr,
                         "") < 0) {
    return Fail("the remote desktop session did not start", &error);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "quit") break;
    double dx = 0;
    double dy = 0;
    if (command == "click") {
      constexpr int32_t kLeftButton = 272;  // BTN_LEFT
      for (const int pressed : {1, 0}) {
        if (sd_bus_call_method(bus, kMutter, session.c_str(), interface.c_str(),
                               "NotifyPointerButton", &error, nullptr, "ib", kLeftButton,
                               pressed) < 0) {
          return Fail("Mutter refused the click", &error);
        }
      }
    } else if (command == "move" && words >> dx >> dy) {
      if (sd_bus_call_method(bus, kMutter, session.c_str(), interface.c_str(),
                             "NotifyPointerMotionRelative", &error, nullptr, "dd", dx, dy) < 0) {
        return Fail("Mutter refused the motion", &error);
      }
    } else {
      return Fail("unknown command: " + line);
    }
    std::printf("ok\n");
    std::fflush(stdout);
  }
  sd_bus_call_method(bus, kMutter, session.c_str(), interface.c_str(), "Stop", nullptr, nullptr,
                     "");
  sd_bus_flush_close_unref(bus);
  return 0;
}
