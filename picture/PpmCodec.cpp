/*
 * Reads and writes binary PPM. PpmHeader is a cursor that checks the size before it looks at a
 * byte; ReadHeader drives it in file order (magic, width, height, maxval, one whitespace), checks
 * the picture size and works out where the samples start and how many bytes they take.
 * CheckPpmHead applies that to the first bytes of a file, where a header cut short is no error,
 * while DecodePpm needs a complete header and all its samples.
 */
#include "picture/PpmCodec.h"

#include <cstdio>

namespace render {
namespace {

// Walks the header: tokens separated by whitespace, '#' comments to the end
// of the line.
class PpmHeader {
 public:
  PpmHeader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Magic() {
    if (size_ < 2 || data_[0] != 'P' || data_[1] != '6') return false;
    at_ = 2;
    return true;
  }

  // A decimal number of at most `max`, after whitespace and comments.
  bool Number(int64_t max, int64_t& value) {
    SkipSpaceAndComments();
    if (at_ >= size_ || !IsDigit(data_[at_])) return false;
    value = 0;
    while (at_ < size_ && IsDigit(data_[at_])) {
      value = value * 10 + (data_[at_] - '0');
      // Tested after each digit, so value is at most max before it is multiplied and no run of
      // digits can overflow it. at_ stays on the offending digit, so Exhausted does not take an
      // oversized number for a header cut short.
      if (value > max) return false;
      ++at_;
    }
    return true;
  }

  // Exactly one whitespace character separates the header from the samples.
  bool EndOfHeader() {
    if (at_ >= size_ || !IsSpace(data_[at_])) return false;
    // Only one character is skipped: the next byte is a sample, even if its value is that of a
    // space or a newline.
    ++at_;
    return true;
  }

  size_t Offset() const { return at_; }
  // Whether the data ended inside the header.
  bool Exhausted() const { return at_ >= size_; }

 private:
  static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
  static bool IsSpace(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  }

  // A comment stops before its line end, which the next turn of the loop skips as whitespace.
  void SkipSpaceAndComments() {
    while (at_ < size_) {
      if (IsSpace(data_[at_])) {
        ++at_;
      } else if (data_[at_] == '#') {
        while (at_ < size_ && data_[at_] != '\n' && data_[at_] != '\r') ++at_;
      } else {
        return;
      }
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A bound for the header's numbers that keeps the size check from overflowing.
constexpr int64_t kNumberLimit = int64_t{1} << 30;
constexpr int64_t kMaxSampleValue = 65535;

struct PpmFields {
  int64_t width = 0;
  int64_t height = 0;
  int64_t maxValue = 0;
  int bytesPerSample = 1;
  size_t offset = 0;   // of the first sample
  size_t samples = 0;  // bytes of samples the picture needs
};

// Keeps "wrong" apart from "not enough bytes yet", which only CheckPpmHead treats differently.
enum class HeaderResult { kValid, kInvalid, kCutShort };

// The header's fields, checked against the picture limits; kCutShort when
// the data ends inside a header that is valid so far.
HeaderResult ReadHeader(const uint8_t* data, size_t size, PpmFields& fields, std::string& error) {
  PpmHeader header(data, size);
  if (!header.Magic()) {
    error = "not a binary PPM (P6) file";
    // Nothing at all, or a lone 'P', may still grow into "P6"; a lone 'X' may not.
    return size < 2 && (size == 0 || data[0] == 'P') ? HeaderResult::kCutShort
                                                     : HeaderResult::kInvalid;
  }
  if (!header.Number(kNumberLimit, fields.width) || !header.Number(kNumberLimit, fields.height) ||
      !header.Number(kMaxSampleValue, fields.maxValue) || fields.maxValue == 0 ||
      !header.EndOfHeader()) {
    error = "malformed PPM header";
    // A failure with the cursor at the end means that bytes ran out: "P6\n12" is cut short,
    // "P6\nx" is invalid.
    return header.Exhausted() ? HeaderResult::kCutShort : HeaderResult::kInvalid;
  }
  const char* reason = nullptr;
  if (!CheckPictureSize(fields.width, fields.height, &reason)) {
    error = reason;
    return HeaderResult::kInvalid;
  }
  fields.bytesPerSample = fields.maxValue > 255 ? 2 : 1;
  fields.offset = header.Offset();
  // Within the melt's limits this is at most 2^26 * 3 * 2 = 402653184 bytes, so the product cannot
  // overflow.
  fields.samples = static_cast<size_t>(fields.width * fields.height * 3 * fields.bytesPerSample);
  return HeaderResult::kValid;
}

}  // namespace

// Sets `length` only for a complete, valid header: "P6\n640 480\n255\n" is 15 bytes, and 640 * 480
// * 3 = 921600 sample bytes make it 921615.
bool CheckPpmHead(const uint8_t* head, size_t size, size_t* length, std::string& error) {
  PpmFields fields;
  switch (ReadHeader(head, size, fields, error)) {
    case HeaderResult::kInvalid:
      return false;
    case HeaderResult::kValid:
      *length = fields.offset + fields.samples;
      return true;
    case HeaderResult::kCutShort:
      // ReadHeader leaves a text for a short header too, which must not accompany a true result.
      error.clear();
      return true;
  }
  return true;
}

bool DecodePpm(const uint8_t* data, size_t size, Picture& picture, std::string& error) {
  PpmFields fields;
  if (ReadHeader(data, size, fields, error) != HeaderResult::kValid) return false;
  const int64_t width = fields.width, height = fields.height, maxValue = fields.maxValue;
  const int bytesPerSample = fields.bytesPerSample;
  const size_t needed = fields.samples;
  // The offset lies within the data, so the subtraction cannot wrap; bytes after the samples are
  // ignored.
  if (size - fields.offset < needed) {
    error = "truncated PPM data";
    return false;
  }

  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.assign(static_cast<size_t>(width * height), 0);
  const uint8_t* sample = data + fields.offset;
  auto next = [&]() -> int64_t {
    int64_t value = *sample++;
    // Two-byte samples have the high byte first: 0x01, 0x02 is 258.
    if (bytesPerSample == 2) value = (value << 8) | *sample++;
    return value;
  };
  for (uint32_t& pixel : picture.pixels) {
    uint32_t packed = 0;
    for (int channel = 0; channel < 3; ++channel) {
      const int64_t value = next();
      // Keeps scaled at 255 or less; a larger value would spill into the neighbouring channel. The
      // picture is already partly filled when this fails.
      if (value > maxValue) {
        error = "PPM sample above its maxval";
        return false;
      }
      // Adding half of maxval rounds to nearest: 512 of 1023 gives (130560 + 511) / 1023 = 128,
      // where plain division gives 127.
      const int64_t scaled = maxValue == 255 ? value : (value * 255 + maxValue / 2) / maxValue;
      packed = (packed << 8) | static_cast<uint32_t>(scaled);
    }
    pixel = packed;
  }
  return true;
}

void EncodePpm(const Picture& picture, std::vector<uint8_t>& out) {
  // Two ints of at most 11 characters and 9 fixed ones fit easily, so length is never a truncated
  // count.
  char header[64];
  const int length =
      std::snprintf(header, sizeof header, "P6\n%d %d\n255\n", picture.width, picture.height);
  out.assign(header, header + length);
  out.reserve(out.size() + picture.pixels.size() * 3);
  for (uint32_t pixel : picture.pixels) {
    out.push_back(static_cast<uint8_t>(pixel >> 16));
    out.push_back(static_cast<uint8_t>(pixel >> 8));
    out.push_back(static_cast<uint8_t>(pixel));
  }
}

}  // namespace render
