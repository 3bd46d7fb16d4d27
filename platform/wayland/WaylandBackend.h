// The Wayland backend as the backend table sees it: whether a compositor
// is there, and the backend made for it (the rest of the room is
// WaylandBackendImpl.h's).
#pragma once

#include <memory>

#include "platform/backend/Backend.h"

namespace platform {

// Null when no Wayland compositor answers, or when the run is a preview
// inside an X window and an X display is there (the x11 backend's).
std::unique_ptr<Backend> CreateWaylandBackend();

// True when a Wayland display is named or there: WAYLAND_DISPLAY, or
// wayland-0 in XDG_RUNTIME_DIR.
bool WaylandDisplayPresent();

}  // namespace platform
