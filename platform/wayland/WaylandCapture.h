// The desktop picture, read before anything covers it: every output's frame
// through wlr-screencopy, placed where the layout puts it.
#pragma once

#include <string>

#include "platform/wayland/WaylandOutputs.h"
#include "platform/wayland/WaylandPixels.h"

namespace platform::wayland {

// Copies each output's frame, as it shows it, into `picture` at its place
// in the layout (PlaceInLayout). False, with the
// reason in `why`, when the compositor offers no screencopy or an output
// could not be read; outputs read before then stay in the picture.
bool CaptureOutputs(Connection& connection, const Outputs& outputs, const Layout& layout,
                    const PictureView& picture, std::string* why);

}  // namespace platform::wayland
