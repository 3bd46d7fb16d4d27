// The desktop picture, read before anything covers it: every output's frame
// through wlr-screencopy, placed where the layout puts it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/WaylandOutputs.h"
#include "platform/wayland/WaylandPixels.h"
#include "platform/wayland/WaylandShmBuffers.h"

namespace platform::wayland {

// An output whose frame is not in the picture, and why ("output NAME: ...").
struct MissedOutput {
  const Output* output = nullptr;
  std::string why;
};

// An output's frame kept in the shared memory it was captured into, when
// its pixels are laid out as a cover's buffer (XRGB words, top row first,
// not turned): the cover can show it as its first picture without a copy.
struct KeptFrame {
  const Output* output = nullptr;
  std::unique_ptr<ShmMemory> memory;
  int width = 0;
  int height = 0;
  int stride = 0;
};

// The picture the frames go into, asked for once the requests are out.
using PictureMaker = std::function<PictureView()>;

// Copies each output's frame, as it shows it, into the picture at its place
// in the layout (PlaceInLayout). True when at least one output's frame is
// there; those that failed or did not come in time are in `missed`, those
// a cover can show as they are in `kept` (when not null). False,
// with the reason in `why`, when the compositor offers no screencopy, the
// connection is lost, or no output could be read.
bool CaptureOutputs(Connection& connection, const Outputs& outputs, const Layout& layout,
                    const PictureMaker& picture, std::vector<MissedOutput>* missed,
                    std::vector<KeptFrame>* kept, std::string* why);

}  // namespace platform::wayland
