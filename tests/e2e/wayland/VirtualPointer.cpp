// A pointer for tests on a compositor with no input devices: a
// zwlr_virtual_pointer_v1 on the first seat, driven by commands.
//
//   vitrascope-virtual-pointer                 commands from stdin, one a line
//   vitrascope-virtual-pointer COMMAND ARGS... that one command, then exit
//
// Commands: "move DX DY" (relative motion and a frame), "to X Y W H" (the
// absolute place X,Y in a W x H extent, and a frame), "remove" (destroy the
// pointer: the seat loses its pointer capability), "add" (create it again),
// "click BUTTON" (a press and a release of a linux input button code, 272
// for the left one), "quit". Each prints "ok" once the compositor has seen
// it (a round trip), or a line on stderr and exits 1. Kept alive, it first
// prints "ready" once its pointer is on the seat.
#include <wayland-client.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

struct Client {
  wl_display* display = nullptr;
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* client = static_cast<Client*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && client->seat == nullptr) {
    client->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    client->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1'000'000);
}

bool Fail(const std::string& why) {
  std::cerr << "vitrascope-virtual-pointer: " << why << "\n";
  return false;
}

bool Run(Client* client, const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "add") {
    if (client->pointer != nullptr) return Fail("a pointer is there already");
    client->pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(client->manager, client->seat);
  } else if (verb == "remove") {
    if (client->pointer == nullptr) return Fail("no pointer to remove");
    zwlr_virtual_pointer_v1_destroy(client->pointer);
    client->pointer = nullptr;
  } else if (verb == "click") {
    uint32_t button = 0;
    if (client->pointer == nullptr || !(in >> button)) return Fail("bad command: " + line);
    zwlr_virtual_pointer_v1_button(client->pointer, NowMs(), button,
                                   WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(client->pointer);
    zwlr_virtual_pointer_v1_button(client->pointer, NowMs(), button,
                                   WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(client->pointer);
  } else if (verb == "move" || verb == "to") {
    if (client->pointer == nullptr) return Fail("no pointer to move");
    double a = 0;
    double b = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!(in >> a >> b) || (verb == "to" && !(in >> width >> height))) {
      return Fail("bad command: " + line);
    }
    if (verb == "move") {
      zwlr_virtual_pointer_v1_motion(client->pointer, NowMs(), wl_fixed_from_double(a),
                                     wl_fixed_from_double(b));
    } else {
      zwlr_virtual_pointer_v1_motion_absolute(client->pointer, NowMs(), static_cast<uint32_t>(a),
                                              static_cast<uint32_t>(b), width, height);
    }
    zwlr_virtual_pointer_v1_frame(client->pointer);
  } else {
    return Fail("unknown command: " + line);
  }
  if (wl_display_roundtrip(client->display) < 0) return Fail("the compositor went away");
  std::cout << "ok" << std::endl;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Client client;
  client.display = wl_display_connect(nullptr);
  if (client.display == nullptr) {
    Fail("no Wayland display");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(client.display);
  wl_registry_add_listener(registry, &kRegistryListener, &client);
  wl_display_roundtrip(client.display);
  if (client.manager == nullptr || client.seat == nullptr) {
    Fail("the compositor offers no virtual pointer or no seat");
    return 1;
  }
  client.pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(client.manager, client.seat);
  wl_display_roundtrip(client.display);

  bool ok = true;
  if (argc > 1) {
    std::string line;
    for (int i = 1; i < argc; ++i) line += std::string(i > 1 ? " " : "") + argv[i];
    ok = Run(&client, line);
  } else {
    std::cout << "ready" << std::endl;
    std::string line;
    while (ok && std::getline(std::cin, line)) {
      if (line == "quit") break;
      if (!line.empty()) ok = Run(&client, line);
    }
  }
  if (client.pointer != nullptr) zwlr_virtual_pointer_v1_destroy(client.pointer);
  zwlr_virtual_pointer_manager_v1_destroy(client.manager);
  wl_seat_destroy(client.seat);
  wl_registry_destroy(registry);
  wl_display_roundtrip(client.display);
  wl_display_disconnect(client.display);
  return ok ? 0 : 1;
}
