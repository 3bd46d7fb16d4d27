// The window made the screen of the picture melted in it: done at start
// and again whenever the window changes size.
#pragma once

#include <cstdint>
#include <memory>

#include "effects/DrawRegion.h"
#include "platform/x11/ForeignDisplay.h"

// Makes the window `nativeId` (described as `window`, at its present size)
// the screen of `desktop`, shrunk into it when larger (the loop draws the
// thumbnail first), and sets `region`, where the steps sample. Null when
// the window has gone.
std::unique_ptr<platform::x11::ForeignTarget> UseWindowWithPicture(
    platform::x11::ForeignDisplay& display, uintptr_t nativeId,
    const platform::ForeignWindow& window, const platform::ScreenPicture& desktop,
    DrawRegion* region);
