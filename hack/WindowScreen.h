// The window made the screen, with the picture melted in it: done at start
// and again whenever the window changes size.
#pragma once

#include <cstdint>

#include "effects/DrawRegion.h"
#include "platform/backend/Backend.h"

// Makes the window `nativeId` (described as `window`, at its present size)
// the screen and `desktop` its contents, shrunk into it when larger (the
// thumbnail is drawn at once), and sets `region`, where the steps sample.
// False, with the screen source unchanged, when the window has gone.
bool UseWindowWithPicture(platform::Backend& backend, uintptr_t nativeId,
                          const platform::ForeignWindow& window, platform::ScreenPicture desktop,
                          DrawRegion* region);
