// Captured output frames into the desktop picture: the pixel formats a
// compositor hands out on little-endian machines, y-inverted frames and
// output transforms. Plain types only, so that tests reach it without a
// compositor.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::wayland {

// wl_shm's format codes: 0 and 1 are its own, the others DRM fourcc codes.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
         static_cast<uint32_t>(d) << 24;
}
constexpr uint32_t kShmArgb8888 = 0;
constexpr uint32_t kShmXrgb8888 = 1;
constexpr uint32_t kShmAbgr8888 = FourCc('A', 'B', '2', '4');
constexpr uint32_t kShmXbgr8888 = FourCc('X', 'B', '2', '4');
constexpr uint32_t kShmRgba8888 = FourCc('R', 'A', '2', '4');
constexpr uint32_t kShmRgbx8888 = FourCc('R', 'X', '2', '4');
constexpr uint32_t kShmBgra8888 = FourCc('B', 'A', '2', '4');
constexpr uint32_t kShmBgrx8888 = FourCc('B', 'X', '2', '4');
constexpr uint32_t kShmRgb888 = FourCc('R', 'G', '2', '4');
constexpr uint32_t kShmBgr888 = FourCc('B', 'G', '2', '4');

// Bytes per pixel of a format this file reads; 0 for any other.
int BytesPerPixel(uint32_t format);

// One output's frame as the compositor wrote it: rows `stride` bytes apart
// in the output's own orientation (before its transform), the bottom row
// first when `yInverted`. `transform` is the output's wl_output transform.
struct Frame {
  const unsigned char* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  uint32_t format = kShmXrgb8888;
  bool yInverted = false;
  int transform = 0;
};

// The frame's size as the output shows it (its transform applied).
void ShownSize(const Frame& frame, int* width, int* height);

// The desktop picture: top-down rows `pitch` pixels apart, each pixel
// 0xFFRRGGBB (blue in bits 0-7), opaque as the buffers shown from it must
// be: a compositor may well read the unused byte as alpha.
constexpr uint32_t kOpaque = 0xFF000000u;
struct PictureView {
  uint32_t* pixels = nullptr;
  ptrdiff_t pitch = 0;
  int width = 0;
  int height = 0;
};

// Where the output's pixel (x, y), as shown, lies in its frame.
void FramePoint(int transform, int shownWidth, int shownHeight, int x, int y, int* frameX,
                int* frameY);

// Copies the frame, as the output shows it, into the picture with its
// top-left pixel at (x, y), clipped to the picture. False, with nothing
// copied, when the format is one this file cannot read or the frame's
// stride is too short for it.
bool PlaceFrame(const Frame& frame, const PictureView& picture, int x, int y);

// Copies 8-bit RGB rows (width * 3 bytes each, top-down) into the picture
// at (0, 0), clipped to it.
void PlaceRgbRows(const unsigned char* rgb, int width, int height, const PictureView& picture);

}  // namespace platform::wayland
