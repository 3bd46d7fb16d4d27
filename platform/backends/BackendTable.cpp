// Chooses the backend once per process, SDL-style: an explicit request in
// VITRASCOPE_BACKEND wins; otherwise the first auto-selected row that can run.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend/Backend.h"
#include "platform/linux/MessageQueue.h"
#include "platform/linux/WindowTable.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "platform/x11/X11Backend.h"
#ifdef VITRASCOPE_HAVE_WAYLAND
#include "platform/wayland/WaylandBackend.h"
#endif

namespace platform {
namespace {

// On a Wayland session with XWayland the X root is not the desktop: the
// compositor's own protocols come first.
const BackendEntry kBackends[] = {
#ifdef VITRASCOPE_HAVE_WAYLAND
    {"wayland", "the Wayland compositor named by WAYLAND_DISPLAY", true, CreateWaylandBackend},
#endif
    {"x11", "the X server named by DISPLAY", true, CreateX11Backend},
    {"offscreen", "an in-memory screen, for tests and headless runs", false,
     CreateOffscreenBackend},
};

std::unique_ptr<Backend>& Current() {
  static std::unique_ptr<Backend> backend;
  return backend;
}

bool& Chosen() {
  static bool chosen = false;
  return chosen;
}

std::unique_ptr<Backend> Choose() {
  const char* wanted = std::getenv("VITRASCOPE_BACKEND");
  if (wanted != nullptr && *wanted != '\0') {
    for (const BackendEntry& entry : kBackends) {
      if (std::strcmp(entry.name, wanted) == 0) return entry.create();
    }
    std::fprintf(stderr, "vitrascope: unknown backend \"%s\" in VITRASCOPE_BACKEND\n", wanted);
    return nullptr;
  }
  for (const BackendEntry& entry : kBackends) {
    if (!entry.autoSelect) continue;
    if (std::unique_ptr<Backend> backend = entry.create()) return backend;
  }
  return nullptr;
}

}  // namespace

Backend* CurrentBackend() {
  if (!Chosen()) {
    Chosen() = true;
    Current() = Choose();
  }
  return Current().get();
}

Backend& RequireBackend() {
  Backend* backend = CurrentBackend();
  if (backend == nullptr) {
    std::fprintf(stderr,
                 "vitrascope: no display to run on (is WAYLAND_DISPLAY or DISPLAY set and "
                 "its server reachable?)\n");
    std::exit(1);
  }
  return *backend;
}

void ResetBackend() {
  ForgetAllWindows();
  ClearMessageQueue();
  Current().reset();
  Chosen() = false;
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  ForgetAllWindows();
  ClearMessageQueue();
  Current() = std::move(backend);
  Chosen() = true;
}

}  // namespace platform
