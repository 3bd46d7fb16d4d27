// Binary PPM (P6), from and to memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/Picture.h"

namespace render {

// Header comments allowed; any maxval 1 ... 65535 (samples scaled to 8
// bits). False, with a one-line reason, on anything else or too few bytes.
bool DecodePpm(const uint8_t* data, size_t size, Picture& picture, std::string& error);

// The first bytes of a file: false, with the reason DecodePpm would give,
// when they already show it is no picture within the limits. Otherwise
// true, with `length` set to the bytes the whole picture takes when the
// header is complete (what follows them is never read).
bool CheckPpmHead(const uint8_t* head, size_t size, size_t* length, std::string& error);

// maxval 255.
void EncodePpm(const Picture& picture, std::vector<uint8_t>& out);

}  // namespace render
