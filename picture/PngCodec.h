// PNG through libpng, from and to memory so that fuzzers can reach the
// decoder directly. Corrupt or truncated data is an error, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/Picture.h"

namespace render {

// Whether the data begins as a PNG file does.
bool IsPng(const uint8_t* data, size_t size);

// Any PNG colour type and depth within the melt's limits; alpha is dropped,
// 16-bit samples keep their high byte. False, with a one-line reason, on
// anything else.
bool DecodePng(const uint8_t* data, size_t size, Picture& picture, std::string& error);

// The same decoder, to RGB rows and within other limits. On failure the
// picture is left empty.
bool DecodePngRgb(const uint8_t* data, size_t size, const PictureLimits& limits,
                  RgbPicture& picture, std::string& error);

// The first bytes of a file: false, with a one-line reason, when they
// already show it is no PNG or a picture beyond the limits.
bool CheckPngHead(const uint8_t* head, size_t size, std::string& error);

// 8-bit RGB, not interlaced.
bool EncodePng(const Picture& picture, std::vector<uint8_t>& out, std::string& error);

}  // namespace render
