// The offscreen backend as the backend table sees it: a screen in memory,
// for the unit tests and the render tool (their controls: Offscreen.h).
#pragma once

#include <memory>

#include "platform/backend/Backend.h"

namespace platform {

// Always available; chosen only when asked for (VITRASCOPE_BACKEND=offscreen
// or platform::offscreen::Reset).
std::unique_ptr<Backend> CreateOffscreenBackend();

}  // namespace platform
