// A made-up desktop picture, so that the saver can be shown without a display.
#pragma once

#include "tools/render/Picture.h"

namespace render {

// A sky-blue gradient with a task bar and three windows, each with a title
// bar and lines of "text": edges and flat areas for every effect to work on.
Picture SampleDesktop(int width, int height);

}  // namespace render
