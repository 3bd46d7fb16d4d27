// The X11 backend as the backend table sees it: the backend made for an X
// display (the rest of the room is X11BackendImpl.h's).
#pragma once

#include <memory>

#include "platform/backend/Backend.h"

namespace platform {

// Null when no X display can be opened.
std::unique_ptr<Backend> CreateX11Backend();

}  // namespace platform
