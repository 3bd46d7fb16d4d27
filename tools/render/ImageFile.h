// Picture files for the render tool: PNG or binary PPM, chosen by the
// file's ending (.png, .ppm, any case).
#pragma once

#include <string>

#include "picture/Picture.h"

namespace render {

enum class PictureFormat { kPng, kPpm };

// False for any other ending.
bool FormatFromPath(const std::string& path, PictureFormat& format);

// False, with a one-line reason, when the file cannot be read, is no
// regular file (a FIFO is refused at once) or holds no picture of its
// format; a file whose first bytes show that is not read further.
bool ReadPictureFile(const std::string& path, Picture& picture, std::string& error);

// Writes a temporary file in the same folder and renames it, so that a
// failed write leaves no partial file behind; what a write that was killed
// left there, the next write removes.
bool WritePictureFile(const std::string& path, const Picture& picture, std::string& error);

}  // namespace render
