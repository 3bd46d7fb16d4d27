// BACKEND      wayland: what the capture protocols' copies share.
// SUPPORTS     shm buffers for a described frame; every output at once,
//              within a bound; the outputs that could not be read, named.
// LIMITATIONS  an output that fails or is late is not retried.
// DEPENDS      libwayland-client.
#include "platform/wayland/WaylandCaptureCopies.h"

#include <chrono>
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
                 const Layout& layout, const PictureView& picture,
                 std::vector<MissedOutput>* missed, std::string* why) {
  auto pending = [&copies] {
    for (const OutputCopy* copy : copies) {
      if (!copy->ready && !copy->failed) return true;
    }
    return false;
  };
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(kCaptureWaitMs);
  while (pending()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) break;
    if (!connection.Dispatch(static_cast<int>(left.count()) + 1)) {
      *why = "the connection was lost";
      return false;
    }
  }
  size_t placed = 0;
  std::string reasons;
  for (OutputCopy* copy : copies) {
    if (!copy->ready && !copy->failed) {
      copy->Fail("no frame came within " + std::to_string(kCaptureWaitMs / 1000) + " s");
    }
    copy->described.data = copy->memory != nullptr ? copy->memory->data() : nullptr;
    // Placed by the layout, whenever the output came.
    const PictureRect part = PlaceInLayout(layout, copy->output->Geometry());
    if (!copy->failed && !PlaceFrame(copy->described, picture, part.x, part.y)) {
      copy->Fail("its frame cannot be read");
    }
    if (!copy->failed) {
      ++placed;
      continue;
    }
    const std::string named = Named(*copy->output, copy->why);
    missed->push_back(MissedOutput{copy->output, named});
    reasons += (reasons.empty() ? "" : "; ") + named;
  }
  if (placed == 0) {
    *why = copies.empty() ? "no output to read" : reasons;
    return false;
  }
  return true;
}

}  // namespace platform::wayland
