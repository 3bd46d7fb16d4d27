#pragma once

#include <memory>

#include "platform/backend/Backend.h"

namespace platform {

// Always available; chosen only when asked for (VITRASCOPE_BACKEND=offscreen
// or platform::offscreen::Reset).
std::unique_ptr<Backend> CreateOffscreenBackend();

}  // namespace platform
