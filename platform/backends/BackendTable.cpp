// Chooses the backend once per process, SDL-style: an explicit request in
// VITRASCOPE_BACKEND wins; otherwise the first auto-selected row that can run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/linux/MessageQueue.h"
#include "platform/linux/ProgramName.h"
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
    {"wayland", "the Wayland compositor named by WAYLAND_DISPLAY", "WAYLAND_DISPLAY", true,
     CreateWaylandBackend},
#endif
    {"x11", "the X server named by DISPLAY", "DISPLAY", true, CreateX11Backend},
    {"offscreen", "an in-memory screen, for tests and headless runs", nullptr, false,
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

const char* WantedBackend() {
  const char* wanted = std::getenv("VITRASCOPE_BACKEND");
  return wanted != nullptr && *wanted != '\0' ? wanted : nullptr;
}

// The rows this process tries: the one asked for, or the auto-selected ones.
bool Tried(const BackendEntry& entry) {
  const char* wanted = WantedBackend();
  return wanted != nullptr ? std::strcmp(entry.name, wanted) == 0 : entry.autoSelect;
}

// "WAYLAND_DISPLAY or DISPLAY": what the rows tried need set.
std::string VariablesTried() {
  std::string names;
  for (const BackendEntry& entry : kBackends) {
    if (!Tried(entry) || entry.variable == nullptr) continue;
    if (!names.empty()) names += " or ";
    names += entry.variable;
  }
  return names;
}

std::unique_ptr<Backend> Choose() {
  if (const char* wanted = WantedBackend()) {
    for (const BackendEntry& entry : kBackends) {
      if (Tried(entry)) return entry.create();
    }
    std::fprintf(stderr, "%s: unknown backend \"%s\" in VITRASCOPE_BACKEND\n", ProgramName(),
                 wanted);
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
    const std::string variables = VariablesTried();
    if (variables.empty()) {
      std::fprintf(stderr, "%s: no display to run on\n", ProgramName());
    } else {
      std::fprintf(stderr, "%s: no display to run on (is %s set and its server reachable?)\n",
                   ProgramName(), variables.c_str());
    }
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
