#include "tools/render/ImageFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "picture/PngCodec.h"
#include "picture/PpmCodec.h"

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

std::string SystemReason() { return std::strerror(errno); }

class File {
 public:
  File(const std::string& path, const char* mode) : file_(std::fopen(path.c_str(), mode)) {}
  ~File() {
    if (file_ != nullptr) std::fclose(file_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  std::FILE* get() const { return file_; }
  // Closes now, so that a failing close is seen.
  bool Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    return std::fclose(file) == 0;
  }

 private:
  std::FILE* file_;
};

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code code;
  if (std::filesystem::is_directory(path, code)) {
    error = "is a folder, not a file";
    return false;
  }
  File file(path, "rb");
  if (file.get() == nullptr) {
    error = SystemReason();
    return false;
  }
  uint8_t chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
    if (bytes.size() + got > static_cast<size_t>(kMaxFileBytes)) {
      error = "file too large";
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  if (std::ferror(file.get())) {
    error = SystemReason();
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

std::string TemporaryPathFor(const std::string& path) {
  static std::mt19937 generator{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".tmp-%08x", static_cast<unsigned>(generator()));
  return path + suffix;
}

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// Creates `path` afresh; on failure nothing of it is left.
bool WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  // "x": never touch a file that happens to exist under the temporary name.
  File file(path, "wbx");
  if (file.get() == nullptr) {
    error = SystemReason();
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                       std::fflush(file.get()) == 0;
  if (!written) error = SystemReason();
  const bool closed = file.Close();
  if (written && !closed) error = SystemReason();
  if (!written || !closed) {
    RemoveQuietly(path);
    return false;
  }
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
  if (!ReadWholeFile(path, bytes, error)) return false;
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
  const std::string temporary = TemporaryPathFor(path);
  if (!WriteNewFile(temporary, bytes, error)) return false;
  std::error_code code;
  std::filesystem::rename(temporary, path, code);
  if (code) {
    error = code.message();
    RemoveQuietly(temporary);
    return false;
  }
  return true;
}

}  // namespace render
