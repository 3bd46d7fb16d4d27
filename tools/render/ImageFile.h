// Picture files for the render tool: PNG or binary PPM, chosen by the
// file's ending (.png, .ppm, any case).
#pragma once

#include <string>

#include "picture/Picture.h"

namespace render {

enum class PictureFormat { kPng, kPpm };

// False for any other ending.
bool FormatFromPath(const std::string& path, PictureFormat& format);

// False, with a one-line reason, when the file cannot be read or holds no
// picture of its format.
bool ReadPictureFile(const std::string& path, Picture& picture, std::string& error);

// Writes a temporary file in the same folder and renames it, so that a
// failed write leaves no partial file behind.
bool WritePictureFile(const std::string& path, const Picture& picture, std::string& error);

}  // namespace render
