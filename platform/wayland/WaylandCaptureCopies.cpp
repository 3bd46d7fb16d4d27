// BACKEND      wayland: what the capture protocols' copies share.
// SUPPORTS     shm buffers for a described frame; every output at once,
//              within a bound, the picture made while the compositor
//              copies; the outputs that could not be read, named; frames
//              laid out as a cover's buffer kept for its first commit.
// LIMITATIONS  an output that fails or is late is not retried.
// DEPENDS      libwayland-client.
#include "platform/wayland/WaylandCaptureCopies.h"

#include <chrono>
#include <cstdint>
#include <utility>

namespace platform::wayland {
namespace {

std::string Named(const Output& output, const std::string& what) {
  return "output " + (output.label.empty() ? std::to_string(output.name) : output.label) + ": " +
         what;
}

// Laid out as a cover's XRGB buffer, and as large as the output's part.
bool ShowableAsIs(const Frame& frame, const PictureRect& part) {
  return (frame.format == kShmXrgb8888 || frame.format == kShmArgb8888) && !frame.yInverted &&
         (frame.transform & 7) == 0 && frame.width == part.width && frame.height == part.height &&
         frame.stride >= frame.width * 4;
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
  asked = true;
  return true;
}

bool PlaceCopies(Connection& connection, const std::vector<OutputCopy*>& copies,
                 const Layout& layout, const PictureMaker& makePicture,
                 std::vector<MissedOutput>* missed, std::vector<KeptFrame>* kept,
                 std::string* why) {
  auto pending = [&copies](bool untilAsked) {
    for (const OutputCopy* copy : copies) {
      if (!copy->ready && !copy->failed && !(untilAsked && copy->asked)) return true;
    }
    return false;
  };
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(kCaptureWaitMs);
  auto dispatch = [&](bool untilAsked) {
    while (pending(untilAsked)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left.count() <= 0) break;
      if (!connection.Dispatch(static_cast<int>(left.count()) + 1)) return false;
    }
    return connection.Flush();
  };
  // The buffers are asked for and made first: the copies start only then.
  if (!dispatch(true)) {
    *why = "the connection was lost";
    return false;
  }
  const PictureView picture = makePicture();
  if (!dispatch(false)) {
    *why = "the connection was lost";
    return false;
  }
  // The compositor's pages, mapped here in one go rather than a fault at a
  // time as the frames are read.
  for (OutputCopy* copy : copies) {
    if (copy->ready && copy->memory) copy->memory->Prefault(0, SIZE_MAX, false);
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
      if (kept != nullptr && ShowableAsIs(copy->described, part)) {
        kept->push_back(KeptFrame{copy->output, std::move(copy->memory), copy->described.width,
                                  copy->described.height, copy->described.stride});
      }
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
