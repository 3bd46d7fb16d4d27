// A made-up desktop picture: what the saver melts where no real desktop is
// to be shown (the hack when the user keeps the desktop private, headless
// demonstrations). Below every program that shows it; needs nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sample {

// A sky-blue gradient with a task bar and three windows, each with a title
// bar and lines of "text": edges and flat areas for every effect to work
// on. Drawn into `height` rows of `width` pixels, top row first, `pitch`
// pixels from one row to the next, one 0x00RRGGBB word per pixel.
void DrawSampleDesktop(uint32_t* pixels, ptrdiff_t pitch, int width, int height);

}  // namespace sample
