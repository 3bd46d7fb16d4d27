#pragma once

#include <memory>

#include "platform/backend/Backend.h"

namespace platform {

// Null when no X display can be opened.
std::unique_ptr<Backend> CreateX11Backend();

}  // namespace platform
