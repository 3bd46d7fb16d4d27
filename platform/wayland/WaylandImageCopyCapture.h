// The desktop picture through ext-image-copy-capture, the capture protocol
// that replaces wlr-screencopy: each output as an image capture source, one
// frame of each. Built only where the protocols' XML was found
// (wayland-protocols 1.37 and later).
#pragma once

#include <string>
#include <vector>

#include "platform/wayland/WaylandCapture.h"
#include "platform/wayland/WaylandOutputs.h"
#include "platform/wayland/WaylandPixels.h"

namespace platform::wayland {

// As CaptureOutputs (WaylandCapture.h), through the ext protocols; false,
// with the reason in `why`, when the compositor lacks them or no output
// could be read.
bool CaptureOutputsByImageCopy(Connection& connection, const Outputs& outputs, const Layout& layout,
                               const PictureMaker& picture, std::vector<MissedOutput>* missed,
                               std::vector<KeptFrame>* kept, std::string* why);

}  // namespace platform::wayland
