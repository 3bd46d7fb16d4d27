#include "tools/render/ImageFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture/PngCodec.h"
#include "picture/PpmCodec.h"
#include "platform/linux/FileCopy.h"
#include "platform/linux/RegularFile.h"

namespace render {
namespace {

// Larger than any picture within the limits can need.
constexpr long kMaxFileBytes = long{1} << 30;

bool EndsWith(const std::string& text, const char* ending) {
  const size_t length = std::strlen(ending);
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[text.size() - length + i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != ending[i]) return false;
  }
  return true;
}

// Enough for any header within the limits but one with long comments,
// which is then read with the rest.
constexpr size_t kHeadBytes = 4096;

// Reads the first bytes, refuses what they show is no picture (or one
// beyond the limits) and only then the rest: up to what the picture needs
// where the header tells, never more than kMaxFileBytes.
bool ReadPictureBytes(const std::string& path, PictureFormat format, std::vector<uint8_t>& bytes,
                      std::string& error) {
  platform::RegularFileReader file;
  if (!file.Open(path, error) || !file.ReadUpTo(kHeadBytes, bytes, error)) return false;
  size_t length = static_cast<size_t>(kMaxFileBytes) + 1;
  const bool plausible = format == PictureFormat::kPng
                             ? CheckPngHead(bytes.data(), bytes.size(), error)
                             : CheckPpmHead(bytes.data(), bytes.size(), &length, error);
  if (!plausible) return false;
  if (!file.ReadUpTo(std::min(length, static_cast<size_t>(kMaxFileBytes) + 1), bytes, error)) {
    return false;
  }
  if (bytes.size() > static_cast<size_t>(kMaxFileBytes)) {
    error = "file too large";
    return false;
  }
  return true;
}

bool Encode(PictureFormat format, const Picture& picture, std::vector<uint8_t>& bytes,
            std::string& error) {
  if (format == PictureFormat::kPng) return EncodePng(picture, bytes, error);
  EncodePpm(picture, bytes);
  return true;
}

}  // namespace

bool FormatFromPath(const std::string& path, PictureFormat& format) {
  if (EndsWith(path, ".png")) {
    format = PictureFormat::kPng;
    return true;
  }
  if (EndsWith(path, ".ppm")) {
    format = PictureFormat::kPpm;
    return true;
  }
  return false;
}

bool ReadPictureFile(const std::string& path, Picture& picture, std::string& error) {
  PictureFormat format;
  if (!FormatFromPath(path, format)) {
    error = "unknown picture format (use a .png or .ppm file)";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ReadPictureBytes(path, format, bytes, error)) return false;
  if (format == PictureFormat::kPng) return DecodePng(bytes.data(), bytes.size(), picture, error);
  return DecodePpm(bytes.data(), bytes.size(), picture, error);
}

bool WritePictureFile(const std::string& path, const Picture& picture, std::string& error) {
  PictureFormat format;
  if (!FormatFromPath(path, format)) {
    error = "unknown picture format (use a .png or .ppm file)";
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!Encode(format, picture, bytes, error)) return false;
  const int failure = platform::WriteFileAtomically(path, bytes.data(), bytes.size());
  if (failure != 0) error = std::strerror(failure);
  return failure == 0;
}

}  // namespace render
