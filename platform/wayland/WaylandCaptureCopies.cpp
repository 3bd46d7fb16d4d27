// BACKEND      wayland: what the capture protocols' copies share.
// SUPPORTS     shm buffers for a described frame; every output at once.
// LIMITATIONS  an output that fails ends the capture, unretried.
// DEPENDS      libwayland-client.
#include "platform/wayland/WaylandCaptureCopies.h"

#include <utility>

namespace platform::wayland {
namespace {

std::string Named(const Output& output, const std::string& what) {
  return "output " + (output.label.empty() ? std::to_string(output.name) : output.label) + ": " +
         what;
}

}  // namespace

void OutputCopy::Fail(std::string reason) {
  failed = true;
  why = std::move(reason);
}

bool OutputCopy::MakeBuffer() {
  const size_t size = static_cast<size_t>(described.stride) * described.height;
  memory = ShmMemory::Make(connection->globals().shm, size);
  if (!memory) {
    Fail("no shared memory for its frame");
    return false;
  }
  buffer = wl_shm_pool_create_buffer(memory->pool(), 0, described.width, described.height,
                                     described.stride, described.format);
  return true;
}

bool PlaceCopies(Connection& connection, const std::vector<OutputCopy*>& copies,
                 const Layout& layout, const PictureView& picture, std::string* why) {
  auto pending = [&copies] {
    for (const OutputCopy* copy : copies) {
      if (!copy->ready && !copy->failed) return true;
    }
    return false;
  };
  while (pending()) {
    if (!connection.Dispatch(-1)) {
      *why = "the connection was lost";
      return false;
    }
  }
  for (OutputCopy* copy : copies) {
    if (copy->failed) {
      *why = Named(*copy->output, copy->why);
      return false;
    }
    copy->described.data = copy->memory->data();
    // Placed by the layout, whenever the output came.
    const PictureRect part = PlaceInLayout(layout, copy->output->Geometry());
    if (!PlaceFrame(copy->described, picture, part.x, part.y)) {
      *why = Named(*copy->output, "its frame cannot be read");
      return false;
    }
  }
  return true;
}

}  // namespace platform::wayland
