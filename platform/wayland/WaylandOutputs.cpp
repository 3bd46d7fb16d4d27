// BACKEND      wayland: the outputs.
// SUPPORTS     wl_output (geometry, the current mode, scale, done; up to 3)
//              and zxdg_output_v1 (logical position and size, name);
//              outputs added and removed at any time.
// LIMITATIONS  without xdg_output, the logical size is the mode over the
//              integer scale, the position the geometry's.
// DEPENDS      libwayland-client, xdg-output.
#include "platform/wayland/WaylandOutputs.h"

#include <algorithm>

namespace platform::wayland {
namespace {

void Geometry(void* data, wl_output* /*output*/, int32_t x, int32_t y, int32_t /*mmWidth*/,
              int32_t /*mmHeight*/, int32_t /*subpixel*/, const char* /*make*/,
              const char* /*model*/, int32_t transform) {
  auto* output = static_cast<Output*>(data);
  // This position only serves until xdg_output has spoken; a geometry event sent again later must
  // not overwrite the logical place.
  if (!output->haveLogical) {
    output->x = x;
    output->y = y;
  }
  // Wayland's transforms run from 0 to 7, and the mask keeps the value there; Geometry() relies on
  // bit 0 for the quarter turns.
  output->transform = transform & 7;
}

void Mode(void* data, wl_output* /*output*/, uint32_t flags, int32_t width, int32_t height,
          int32_t /*refresh*/) {
  // A compositor may also list modes that are not in use.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* output = static_cast<Output*>(data);
  output->modeWidth = width;
  output->modeHeight = height;
}

// Never cleared again, so later changes do not make a known output unknown to AllKnown.
void Done(void* data, wl_output* /*output*/) { static_cast<Output*>(data)->done = true; }

void Scale(void* data, wl_output* /*output*/, int32_t factor) {
  // Geometry() divides by the scale, so it must not be zero.
  static_cast<Output*>(data)->scale = std::max(1, factor);
}

// The label comes from xdg_output instead. The empty handlers must stay, since libwayland aborts
// on an event whose listener entry is null.
void OutputName(void*, wl_output*, const char*) {}
void OutputDescription(void*, wl_output*, const char*) {}
const wl_output_listener kOutputListener = {.geometry = Geometry,
                                            .mode = Mode,
                                            .done = Done,
                                            .scale = Scale,
                                            .name = OutputName,
                                            .description = OutputDescription};

void LogicalPosition(void* data, zxdg_output_v1* /*xdgOutput*/, int32_t x, int32_t y) {
  auto* output = static_cast<Output*>(data);
  output->x = x;
  output->y = y;
  output->haveLogical = true;
}

void LogicalSize(void* data, zxdg_output_v1* /*xdgOutput*/, int32_t width, int32_t height) {
  auto* output = static_cast<Output*>(data);
  output->logicalWidth = width;
  output->logicalHeight = height;
  output->haveLogical = true;
}

void LogicalDone(void* /*data*/, zxdg_output_v1* /*xdgOutput*/) {}

void Name(void* data, zxdg_output_v1* /*xdgOutput*/, const char* name) {
  // Copied, because the string lives only as long as the event; CaptureOutputsByKWin refuses an
  // output whose label is empty.
  static_cast<Output*>(data)->label = name != nullptr ? name : "";
}

void Description(void* /*data*/, zxdg_output_v1* /*xdgOutput*/, const char* /*description*/) {}

const zxdg_output_v1_listener kXdgOutputListener = {.logical_position = LogicalPosition,
                                                    .logical_size = LogicalSize,
                                                    .done = LogicalDone,
                                                    .name = Name,
                                                    .description = Description};

}  // namespace

Output::~Output() {
  // The xdg_output extends the wl_output, so it goes first.
  if (xdgOutput != nullptr) zxdg_output_v1_destroy(xdgOutput);
  if (output != nullptr) {
    // The release request exists only from version 3 on; below that, the proxy can only be dropped
    // on our side.
    if (wl_output_get_version(output) >= 3) {
      wl_output_release(output);
    } else {
      wl_output_destroy(output);
    }
  }
}

OutputGeometry Output::Geometry() const {
  OutputGeometry geometry;
  // Odd transforms turn the picture by 90 or 270 degrees, flipped or not, and so swap the sides. A
  // 3840x2160 mode with transform 1 and scale 2 gives 2160x3840 pixels and, without xdg_output, a
  // logical size of 1080x1920.
  const bool quarter = (transform & 1) != 0;
  geometry.pixelWidth = quarter ? modeHeight : modeWidth;
  geometry.pixelHeight = quarter ? modeWidth : modeHeight;
  geometry.x = x;
  geometry.y = y;
  if (haveLogical && logicalWidth > 0 && logicalHeight > 0) {
    geometry.width = logicalWidth;
    geometry.height = logicalHeight;
  } else {
    geometry.width = geometry.pixelWidth / scale;
    geometry.height = geometry.pixelHeight / scale;
  }
  return geometry;
}

Outputs::Outputs(Connection& connection) : connection_(connection) {}

void Outputs::Add(uint32_t name, wl_output* wlOutput) {
  auto output = std::make_unique<Output>();
  output->name = name;
  output->output = wlOutput;
  // The listeners keep this raw pointer, so each Output has its own heap allocation and stays put
  // when the vector grows or Take moves its owner out.
  wl_output_add_listener(wlOutput, &kOutputListener, output.get());
  Describe(*output);
  outputs_.push_back(std::move(output));
}

void Outputs::Describe(Output& output) {
  const zxdg_output_manager_v1* manager = connection_.globals().xdgOutputs;
  // Runs from both Add and FollowLogicalPlaces, so outputs and the manager may come in either
  // order; the second test keeps an output from getting two xdg_outputs.
  if (manager == nullptr || output.xdgOutput != nullptr) return;
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(
      const_cast<zxdg_output_manager_v1*>(manager), output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

void Outputs::FollowLogicalPlaces() {
  for (auto& output : outputs_) Describe(*output);
}

// Ownership passes to the caller, and the Wayland objects live until it drops the result.
std::unique_ptr<Output> Outputs::Take(uint32_t name) {
  auto it = std::find_if(outputs_.begin(), outputs_.end(),
                         [name](const auto& output) { return output->name == name; });
  if (it == outputs_.end()) return nullptr;
  std::unique_ptr<Output> output = std::move(*it);
  outputs_.erase(it);
  return output;
}

// An empty list counts as known. The logical place is demanded only where a manager exists to send
// it; otherwise the wait would never end.
bool Outputs::AllKnown() const {
  for (const auto& output : outputs_) {
    if (!output->done || output->modeWidth <= 0) return false;
    if (connection_.globals().xdgOutputs != nullptr && !output->haveLogical) return false;
  }
  return true;
}

}  // namespace platform::wayland
