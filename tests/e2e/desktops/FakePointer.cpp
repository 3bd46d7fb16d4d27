// A pointer for tests on KWin, which has no input devices headless and no
// virtual-pointer protocol: org_kde_kwin_fake_input, offered only to a
// binary whose installed .desktop file asks for it, driven by commands.
//
//   vitrascope-fake-pointer     commands from stdin, one a line
//
// Commands: "move DX DY" (relative motion), "to X Y" (the absolute place in
// the layout's logical units), "quit". Each prints "ok" once KWin has seen
// it (a round trip), or a line on stderr and exits 1. It first prints
// "ready" once KWin has let it in.
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* fakeInput = nullptr;
uint32_t fakeInputVersion = 0;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0) {
    fakeInputVersion = version < 4 ? version : 4;
    fakeInput = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, fakeInputVersion));
  }
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

bool Fail(const std::string& why) {
  std::fprintf(stderr, "vitrascope-fake-pointer: %s\n", why.c_str());
  return false;
}

bool Run(wl_display* display, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "move") {
    double dx = 0;
    double dy = 0;
    if (!(words >> dx >> dy)) return Fail("move needs DX DY");
    org_kde_kwin_fake_input_pointer_motion(fakeInput, wl_fixed_from_double(dx),
                                           wl_fixed_from_double(dy));
  } else if (command == "to") {
    double x = 0;
    double y = 0;
    if (!(words >> x >> y)) return Fail("to needs X Y");
    if (fakeInputVersion < 3) return Fail("KWin's fake input has no absolute motion");
    org_kde_kwin_fake_input_pointer_motion_absolute(fakeInput, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
  } else {
    return Fail("unknown command: " + line);
  }
  if (wl_display_roundtrip(display) < 0) return Fail("the connection was lost");
  std::printf("ok\n");
  std::fflush(stdout);
  return true;
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return Fail("no Wayland display") ? 0 : 1;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, nullptr);
  wl_display_roundtrip(display);
  if (fakeInput == nullptr) {
    Fail("KWin offers no org_kde_kwin_fake_input to this binary (no .desktop file asks for it)");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fakeInput, "Vitrascope tests", "moves the pointer");
  if (wl_display_roundtrip(display) < 0) return Fail("the connection was lost") ? 0 : 1;
  std::printf("ready\n");
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "quit") break;
    if (!line.empty() && !Run(display, line)) return 1;
  }
  wl_display_disconnect(display);
  return 0;
}
