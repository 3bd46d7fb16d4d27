// The shrunken desktop painted over the preview window's place before a
// preview run, so that the effect has a small picture of the desktop to melt.
#pragma once

#include <cstdint>

class CMyScreenImage;

// Samples the primary monitor (the desktop's top-left SM_CXSCREEN x
// SM_CYSCREEN pixels) with a fixed step (nearest pixel, no filtering) into
// the w x h rectangle at (x0, y0), screen coordinates, anywhere on the
// virtual screen, and presents that rectangle alone. The steps are single
// precision, so one column and one row more than w and h can be written
// into the picture; they are not presented. Writes outside the screen's
// picture are dropped; a w or h of 0 or less draws and presents nothing.
void DrawPreviewThumbnail(int32_t x0, int32_t y0, int32_t w, int32_t h);

// The same drawing into a captured `image` of a screen screenWidth x
// screenHeight, for a caller that presents it itself.
void DrawThumbnail(CMyScreenImage& image, int32_t x0, int32_t y0, int32_t w, int32_t h,
                   int32_t screenWidth, int32_t screenHeight);

// The sampling step for a thumbnail `size` pixels across a screen
// `screenSize` pixels across: the quotient stored in single precision.
float ThumbnailStep(int32_t screenSize, int32_t size);
