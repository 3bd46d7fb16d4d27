/*
 * Holds one process-wide picture that captures copy from and presents copy into. A present from a
 * lent surface is noted by index alone; its pixels are copied when that surface closes, if nothing
 * was presented after it. So NoteLent comes before NoteShown, and NoteClosing while the pixels can
 * still be read.
 */
#include "platform/linux/ScreenSource.h"

#include <utility>

#include "pixels/PictureRows.h"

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

}  // namespace

void SetScreenSource(ScreenPicture picture) {
  Source& source = State();
  source.picture = std::move(picture);
  source.set = true;
  // Otherwise closing a surface shown before this call would overwrite the new picture.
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
  const ScreenPicture& picture = source.picture;
  CopyPicture(picture.bits.data(), picture.width, picture.height, bits, width, height, 0, 0);
}

void NotePresent(const unsigned char* bits, int width, int height) {
  Source& source = State();
  if (!source.set) return;
  // This present is newer than any lent surface shown so far, whose closing must not overwrite it.
  source.shown = -1;
  ScreenPicture& picture = source.picture;
  CopyPicture(bits, width, height, picture.bits.data(), picture.width, picture.height, 0, 0);
}

void NoteLent(int index, const PresentSurface& surface, int width, int height) {
  if (index < 0 || index >= kPresentSurfaces) return;
  // Kept even without a source, so a surface lent before SetScreenSource still counts once shown
  // after it.
  State().lent[index] = Lent{surface.pixels, surface.pitch, width, height};
}

void NoteShown(int index) {
  if (index < 0 || index >= kPresentSurfaces) return;
  State().shown = index;
}

void NoteClosing(int index) {
  Source& source = State();
  if (index < 0 || index >= kPresentSurfaces) return;
  // Emptied before the checks, so no pointer to returned pixels stays behind when nothing is
  // copied.
  const Lent lent = std::exchange(source.lent[index], Lent{});
  if (!source.set || source.shown != index || lent.pixels == nullptr) return;
  source.shown = -1;
  WordsToPicture(lent.pixels, lent.pitch, lent.width, lent.height, source.picture.bits.data(),
                 source.picture.width, source.picture.height);
}

}  // namespace screen_source
}  // namespace platform
