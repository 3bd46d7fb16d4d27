// One output's frame copied into shared memory, whichever capture protocol
// copies it: what every such copy holds, and the wait for all of them
// (within a bound) before their frames go into the picture.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/wayland/WaylandCapture.h"
#include "platform/wayland/WaylandOutputs.h"
#include "platform/wayland/WaylandPixels.h"
#include "platform/wayland/WaylandShmBuffers.h"

namespace platform::wayland {

// A protocol's copy derives from it and destroys `buffer` itself, in the
// order its own objects need.
struct OutputCopy {
  Connection* connection = nullptr;
  const Output* output = nullptr;
  Frame described;
  bool ready = false;
  bool failed = false;
  bool asked = false;  // its buffer is made, the copy into it requested
  std::string why;
  std::unique_ptr<ShmMemory> memory;
  wl_buffer* buffer = nullptr;

  void Fail(std::string reason);
  // Shared memory and a buffer over it for the frame `described` tells,
  // which the caller asks the compositor to copy into at once; false, and
  // failed, when there is no memory for it.
  bool MakeBuffer();
};

// Dispatches until the compositor is asked for every copy, takes the
// picture from `picture` while it works on them, then dispatches until every
// copy is ready or has failed, for kCaptureWaitMs in all at most, and places
// each ready frame in the picture where the layout puts its output; the
// others go into `missed`, and the memory of those a cover can show as they
// are into `kept` (when not null). True when at least one frame was placed;
// false, with the reason in `why`, when none was or the connection was lost.
bool PlaceCopies(Connection& connection, const std::vector<OutputCopy*>& copies,
                 const Layout& layout, const PictureMaker& picture,
                 std::vector<MissedOutput>* missed, std::vector<KeptFrame>* kept, std::string* why);

// The longest wait for the compositor's frames. A first copy takes 10 to
// 20 ms; an output that is turned off may never answer, and nothing of the
// saver shows until this is over, while an idle daemon waits on it.
inline constexpr int kCaptureWaitMs = 2000;

// A `Copy` (an OutputCopy) for each output, its request made by
// `begin(copy, output)`, then all placed as PlaceCopies does; the copies
// go when it returns.
template <typename Copy, typename Begin>
bool CopyEachOutput(Connection& connection, const Outputs& outputs, const Layout& layout,
                    const PictureMaker& picture, std::vector<MissedOutput>* missed,
                    std::vector<KeptFrame>* kept, std::string* why, Begin begin) {
  std::vector<std::unique_ptr<Copy>> copies;
  std::vector<OutputCopy*> common;
  for (const auto& output : outputs.list()) {
    auto copy = std::make_unique<Copy>();
    copy->connection = &connection;
    copy->output = output.get();
    copy->described.transform = output->transform;
    begin(*copy, *output);
    common.push_back(copy.get());
    copies.push_back(std::move(copy));
  }
  return PlaceCopies(connection, common, layout, picture, missed, kept, why);
}

}  // namespace platform::wayland
