// A frame's worth of effect steps at once, for the frame loop and the
// render tool: exactly the pictures and the generator sequence of `count`
// calls of EffectStep, laid out so that the memory traffic of consecutive
// steps overlaps (positions drawn ahead, their rows prefetched).
#pragma once

#include <cstdint>

#include "effects/DrawRegion.h"
#include "effects/ScreenImage.h"
#include "settings/Settings.h"

// No step runs when `count` is 0 or less.
void RunEffectSteps(CMyScreenImage& image, const DrawRegion& region, const Settings& settings,
                    int32_t count);
