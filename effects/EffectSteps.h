// A frame's worth of effect steps at once, for the frame loop and the
// render tool: exactly the pictures and the generator sequence of `count`
// calls of EffectStep, laid out so that the memory traffic of consecutive
// steps overlaps (positions drawn ahead, their rows prefetched).
#pragma once

#include <algorithm>
#include <cstdint>

#include "effects/DrawRegion.h"
#include "effects/ScreenImage.h"
#include "settings/Settings.h"

// No step runs when `count` is 0 or less.
void RunEffectSteps(CMyScreenImage& image, const DrawRegion& region, const Settings& settings,
                    int32_t count);

// Steps between two looks at whether a run is ending: well under a
// millisecond of steps, so that a frame of any length can be cut short at
// once.
constexpr int32_t kStepsBetweenLooks = 1 << 16;

// The same `count` steps in blocks of kStepsBetweenLooks, asking `ending()`
// between two blocks; false when it said so before all were done. The blocks
// leave exactly what one batch of them would.
template <typename Ending>
bool RunEffectStepsUnlessEnding(CMyScreenImage& image, const DrawRegion& region,
                                const Settings& settings, int32_t count, Ending&& ending) {
  while (count > 0) {
    const int32_t block = std::min(count, kStepsBetweenLooks);
    RunEffectSteps(image, region, settings, block);
    count -= block;
    if (count > 0 && ending()) return false;
  }
  return true;
}
