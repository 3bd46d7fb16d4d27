// One step of the melt: a pseudo-random pixel of the region and its four
// direct neighbours are read, one kernel computes a colour, and that colour
// is painted over the plus sign (or, with isFull, the 3 x 3 block). The
// frame loop runs nbCycles of them per frame and presents once.
#pragma once

#include <cstdint>

#include "effects/DrawRegion.h"
#include "effects/ScreenImage.h"
#include "settings/Settings.h"

// `region`'s width and height are the reduced ones (one less than the
// area's). The step keeps within the picture: a neighbour read outside it
// reads the nearest pixel inside, a write outside it is skipped.
// A region with no positions (width or height 0 or less) draws no random
// numbers and changes nothing; an unknown numEffect draws its two numbers
// and changes nothing.
void EffectStep(CMyScreenImage& image, const DrawRegion& region, const Settings& settings);

// The step's reads, kernel and writes at the drawn position (x, y): what
// EffectStep does once it has drawn its two numbers.
void EffectStepAt(CMyScreenImage& image, int64_t x, int64_t y, const Settings& settings);
