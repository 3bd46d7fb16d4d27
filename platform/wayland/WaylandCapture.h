// The desktop picture, read before anything covers it: every output's frame
// through wlr-screencopy, placed where the layout puts it.
#pragma once

#include <string>
#include <vector>

#include "platform/wayland/WaylandOutputs.h"
#include "platform/wayland/WaylandPixels.h"

namespace platform::wayland {

// An output whose frame is not in the picture, and why ("output NAME: ...").
struct MissedOutput {
  const Output* output = nullptr;
  std::string why;
};

// Copies each output's frame, as it shows it, into `picture` at its place
// in the layout (PlaceInLayout). True when at least one output's frame is
// there; those that failed or did not come in time are in `missed`. False,
// with the reason in `why`, when the compositor offers no screencopy, the
// connection is lost, or no output could be read.
bool CaptureOutputs(Connection& connection, const Outputs& outputs, const Layout& layout,
                    const PictureView& picture, std::vector<MissedOutput>* missed,
                    std::string* why);

}  // namespace platform::wayland
