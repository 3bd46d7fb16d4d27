#include "platform/linux/ScreenSource.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

struct Lent {
  const uint32_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
};

struct Source {
  bool set = false;
  ScreenPicture picture;
  Lent lent[kPresentSurfaces];
  int shown = -1;  // the lent surface presented last, while it is lent
};

Source& State() {
  static Source source;
  return source;
}

unsigned char* Row(ScreenPicture& picture, int y) {
  return picture.bits.data() +
         static_cast<ptrdiff_t>(picture.height - 1 - y) * DibStride(picture.width);
}

}  // namespace

void SetScreenSource(ScreenPicture picture) {
  Source& source = State();
  source.picture = std::move(picture);
  source.set = true;
  source.shown = -1;
}

void ClearScreenSource() {
  Source& source = State();
  source.set = false;
  source.picture = ScreenPicture{};
  source.shown = -1;
}

bool HasScreenSource() { return State().set; }

namespace screen_source {

void Capture(unsigned char* bits, int width, int height) {
  Source& source = State();
  if (!source.set) return;
  const int columns = std::min(width, source.picture.width);
  const int rows = std::min(height, source.picture.height);
  for (int y = 0; y < rows; ++y) {
    std::memcpy(bits + static_cast<ptrdiff_t>(height - 1 - y) * DibStride(width),
                Row(source.picture, y), 3 * static_cast<size_t>(columns));
  }
}

void NotePresent(const unsigned char* bits, int width, int height) {
  Source& source = State();
  if (!source.set) return;
  source.shown = -1;
  const int columns = std::min(width, source.picture.width);
  const int rows = std::min(height, source.picture.height);
  for (int y = 0; y < rows; ++y) {
    std::memcpy(Row(source.picture, y),
                bits + static_cast<ptrdiff_t>(height - 1 - y) * DibStride(width),
                3 * static_cast<size_t>(columns));
  }
}

void NoteLent(int index, const PresentSurface& surface, int width, int height) {
  if (index < 0 || index >= kPresentSurfaces) return;
  State().lent[index] = Lent{surface.pixels, surface.pitch, width, height};
}

void NoteShown(int index) {
  if (index < 0 || index >= kPresentSurfaces) return;
  State().shown = index;
}

void NoteClosing(int index) {
  Source& source = State();
  if (index < 0 || index >= kPresentSurfaces) return;
  const Lent lent = std::exchange(source.lent[index], Lent{});
  if (!source.set || source.shown != index || lent.pixels == nullptr) return;
  source.shown = -1;
  const int columns = std::min(lent.width, source.picture.width);
  const int rows = std::min(lent.height, source.picture.height);
  for (int y = 0; y < rows; ++y) {
    const uint32_t* in = lent.pixels + y * lent.pitch;
    unsigned char* out = Row(source.picture, y);
    for (int x = 0; x < columns; ++x, out += 3) {
      out[0] = static_cast<unsigned char>(in[x]);
      out[1] = static_cast<unsigned char>(in[x] >> 8);
      out[2] = static_cast<unsigned char>(in[x] >> 16);
    }
  }
}

}  // namespace screen_source
}  // namespace platform
