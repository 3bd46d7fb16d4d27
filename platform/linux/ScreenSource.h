// A desktop picture that a program brings itself, in place of the screen's
// own (the XScreenSaver hack: the daemon's screenshot, the picture taken
// before its window showed, or the made-up desktop). While one is set, the
// screen as the transfers of platform/ScreenTransfer.h see it is that
// picture: captures copy it and never read the screen, and what is
// presented lands in it too, so that a later capture finds the last picture
// shown, as it would on a screen.
#pragma once

#include <vector>

#include "platform/ScreenTransfer.h"

namespace platform {

// A 24-bit bottom-up picture (see platform/ScreenTransfer.h).
struct ScreenPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bits;  // DibStride(width) * height bytes
};

// Makes `picture` the screen's contents; it should have the screen's size
// (a smaller one leaves the rest of a capture as it is).
void SetScreenSource(ScreenPicture picture);
void ClearScreenSource();
bool HasScreenSource();

namespace screen_source {

// The transfers' side (platform/linux/ScreenTransfer.cpp), each a no-op
// without a source.
// Copies the source's top-left width x height pixels into `bits`, as a
// capture of the screen would.
void Capture(unsigned char* bits, int width, int height);
// A picture was presented from `bits`.
void NotePresent(const unsigned char* bits, int width, int height);
// Surface `index` was lent, was presented, or is about to go back (its
// pixels are then taken into the source if it was the last one shown).
void NoteLent(int index, const PresentSurface& surface, int width, int height);
void NoteShown(int index);
void NoteClosing(int index);

}  // namespace screen_source
}  // namespace platform
