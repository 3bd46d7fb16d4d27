/*
 * Converts between PNG bytes in memory and pictures by driving libpng through callbacks. The
 * reader and the writer each own a PngSession, which the callbacks reach through libpng's error
 * and I/O pointers. An error puts its text into the session and jumps back to the setjmp in Read
 * or Write, which returns false; the exported function then copies the text out. Ready has to be
 * checked before Read or Write, because setjmp needs the png struct. DecodePng adds only the
 * packing into words to what DecodePngRgb does.
 */
#include "picture/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace render {
namespace {

constexpr size_t kSignatureBytes = 8;

// State reached from libpng's callbacks. libpng leaves a failing call by
// longjmp, which skips destructors: everything with one lives here, outside
// the frames that the jump abandons.
struct PngSession {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const char* failure = "corrupt PNG data";  // how a libpng error is reported
  // A fixed array, so that reporting an error allocates nothing; snprintf cuts longer texts to 199
  // characters.
  char message[200] = "corrupt PNG data";
  // Reading.
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t offset = 0;
  std::string reason;  // a refused size
  std::vector<png_bytep> rows;
  // Writing.
  std::vector<uint8_t>* out = nullptr;
  std::vector<uint8_t> rowBytes;
};

// libpng requires that an error handler does not return, so this one ends in the jump; the value 1
// makes setjmp return nonzero.
void OnError(png_structp png, png_const_charp message) {
  auto* session = static_cast<PngSession*>(png_get_error_ptr(png));
  std::snprintf(session->message, sizeof session->message, "%s (%s)", session->failure, message);
  png_longjmp(png, 1);
}

// Warnings are dropped; without a handler libpng would print them to stderr.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep into, size_t length) {
  auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
  // Compared with what is left, not as offset + length, which could overflow; offset never passes
  // size, so the subtraction cannot wrap.
  if (length > session->size - session->offset) {
    std::snprintf(session->message, sizeof session->message, "truncated PNG data");
    png_longjmp(png, 1);
  }
  std::memcpy(into, session->data + session->offset, length);
  session->offset += length;
}

void OnWrite(png_structp png, png_bytep bytes, size_t length) {
  auto* session = static_cast<PngSession*>(png_get_io_ptr(png));
  try {
    session->out->insert(session->out->end(), bytes, bytes + length);
  } catch (const std::bad_alloc&) {
    // Goes through OnError, so the caller reads "PNG encoding failed (out of memory)".
    png_error(png, "out of memory");
  }
}

// Given explicitly because libpng replaces a null flush function with its stdio one, which would
// take the session for a FILE.
void OnFlush(png_structp) {}

class PngReader {
 public:
  PngReader() {
    // libpng keeps the address of s_, so the object must stay where it is; that is why copying is
    // deleted.
    s_.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s_, OnError, OnWarning);
    if (s_.png != nullptr) s_.info = png_create_info_struct(s_.png);
  }
  ~PngReader() { png_destroy_read_struct(&s_.png, &s_.info, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // The info struct is created only once png exists, so this one test covers both.
  bool Ready() const { return s_.info != nullptr; }
  const char* Message() const { return s_.message; }

  // Locals here are not touched after setjmp returns a second time.
  bool Read(const uint8_t* data, size_t size, const PictureLimits& limits, RgbPicture& picture) {
    s_.data = data;
    s_.size = size;
    // An error in any libpng call below lands here, so this has to come before the first of them.
    if (setjmp(png_jmpbuf(s_.png))) return false;
    png_set_read_fn(s_.png, &s_, OnRead);
    png_read_info(s_.png, s_.info);
    const png_uint_32 width = png_get_image_width(s_.png, s_.info);
    const png_uint_32 height = png_get_image_height(s_.png, s_.info);
    // Checked before anything is sized from the header, so a tiny file that claims a huge picture
    // costs no pixel memory.
    if (!CheckPictureSize(width, height, limits, s_.reason)) {
      std::snprintf(s_.message, sizeof s_.message, "%s", s_.reason.c_str());
      return false;
    }
    // Every colour type and depth ends up as 8-bit RGB.
    png_set_expand(s_.png);
    png_set_strip_16(s_.png);
    png_set_strip_alpha(s_.png);
    png_set_gray_to_rgb(s_.png);
    png_set_interlace_handling(s_.png);
    // Applies the conversions requested above to the info struct; only then does png_get_rowbytes
    // give the size of the converted rows.
    png_read_update_info(s_.png, s_.info);
    const size_t rowSize = png_get_rowbytes(s_.png, s_.info);
    // The row pointers and DecodePng both rely on tightly packed RGB: a width of 100 must give
    // exactly 300 bytes.
    if (rowSize != size_t{3} * width) {
      std::snprintf(s_.message, sizeof s_.message, "unsupported PNG layout");
      return false;
    }
    picture.rgb.resize(rowSize * height);
    // Held by the session, so that a jump out of png_read_image does not leak it.
    s_.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) s_.rows[y] = picture.rgb.data() + rowSize * y;
    png_read_image(s_.png, s_.rows.data());
    // Reads on to the end chunk, so data cut off after the last pixel row still fails.
    png_read_end(s_.png, nullptr);
    picture.width = static_cast<int>(width);
    picture.height = static_cast<int>(height);
    return true;
  }

 private:
  PngSession s_;
};

class PngWriter {
 public:
  PngWriter() {
    s_.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s_, OnError, OnWarning);
    if (s_.png != nullptr) s_.info = png_create_info_struct(s_.png);
  }
  ~PngWriter() { png_destroy_write_struct(&s_.png, &s_.info); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool Ready() const { return s_.info != nullptr; }
  const char* Message() const { return s_.message; }

  bool Write(const Picture& picture, std::vector<uint8_t>& out) {
    s_.out = &out;
    s_.failure = "PNG encoding failed";
    // One row buffer serves the whole picture; it is sized before setjmp, and libpng has consumed
    // it when png_write_row returns.
    s_.rowBytes.resize(size_t{3} * picture.width);
    if (setjmp(png_jmpbuf(s_.png))) return false;
    png_set_write_fn(s_.png, &s_, OnWrite, OnFlush);
    png_set_IHDR(s_.png, s_.info, picture.width, picture.height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s_.png, s_.info);
    for (int y = 0; y < picture.height; ++y) {
      FillRow(picture, y);
      png_write_row(s_.png, s_.rowBytes.data());
    }
    png_write_end(s_.png, nullptr);
    return true;
  }

 private:
  // Unpacks one row for libpng: 0x00112233 becomes the bytes 0x11, 0x22, 0x33.
  void FillRow(const Picture& picture, int y) {
    const uint32_t* pixel = &picture.pixels[static_cast<size_t>(y) * picture.width];
    uint8_t* rgb = s_.rowBytes.data();
    for (int x = 0; x < picture.width; ++x, rgb += 3) {
      rgb[0] = static_cast<uint8_t>(pixel[x] >> 16);
      rgb[1] = static_cast<uint8_t>(pixel[x] >> 8);
      rgb[2] = static_cast<uint8_t>(pixel[x]);
    }
  }

  PngSession s_;
};

}  // namespace

bool IsPng(const uint8_t* data, size_t size) {
  // The size test comes first because png_sig_cmp reads all eight bytes.
  return size >= kSignatureBytes && png_sig_cmp(data, 0, kSignatureBytes) == 0;
}

bool CheckPngHead(const uint8_t* head, size_t size, std::string& error) {
  // A head shorter than the signature is judged by the bytes it has; an empty one counts as a
  // mismatch.
  if (png_sig_cmp(head, 0, std::min(size, kSignatureBytes)) != 0) {
    error = "not a PNG file";
    return false;
  }
  // The first chunk is the header: its length (13), "IHDR", then the
  // width and the height, big-endian.
  constexpr size_t kSizeEnd = kSignatureBytes + 16;
  // kSizeEnd is 24. With fewer bytes, or another chunk first, the size cannot be read here, and
  // the verdict is left to the decoder.
  if (size < kSizeEnd || std::memcmp(head + kSignatureBytes + 4, "IHDR", 4) != 0) return true;
  // Each byte is widened before its shift, so a first byte of 0x80 or more does not turn the
  // number negative. 00 00 01 00 gives 256.
  auto word = [&](size_t at) {
    return int64_t{head[at]} << 24 | int64_t{head[at + 1]} << 16 | int64_t{head[at + 2]} << 8 |
           head[at + 3];
  };
  const char* reason = nullptr;
  if (!CheckPictureSize(word(kSignatureBytes + 8), word(kSignatureBytes + 12), &reason)) {
    error = reason;
    return false;
  }
  return true;
}

bool DecodePngRgb(const uint8_t* data, size_t size, const PictureLimits& limits,
                  RgbPicture& picture, std::string& error) {
  picture = RgbPicture();
  if (!IsPng(data, size)) {
    error = "not a PNG file";
    return false;
  }
  PngReader reader;
  if (!reader.Ready()) {
    error = "out of memory";
    return false;
  }
  if (!reader.Read(data, size, limits, picture)) {
    // Read may already have sized the rows before it failed.
    picture = RgbPicture();
    error = reader.Message();
    return false;
  }
  return true;
}

bool DecodePng(const uint8_t* data, size_t size, Picture& picture, std::string& error) {
  RgbPicture rgb;
  if (!DecodePngRgb(data, size, kMeltLimits, rgb, error)) return false;
  picture.width = rgb.width;
  picture.height = rgb.height;
  picture.pixels.resize(static_cast<size_t>(rgb.width) * rgb.height);
  const uint8_t* sample = rgb.rgb.data();
  // Each word takes three bytes, so sample stays in step with the pixels: 0x11, 0x22, 0x33 become
  // 0x00112233.
  for (uint32_t& pixel : picture.pixels) {
    pixel = (uint32_t{sample[0]} << 16) | (uint32_t{sample[1]} << 8) | sample[2];
    sample += 3;
  }
  return true;
}

bool EncodePng(const Picture& picture, std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  PngWriter writer;
  if (!writer.Ready()) {
    error = "out of memory";
    return false;
  }
  if (!writer.Write(picture, out)) {
    error = writer.Message();
    return false;
  }
  return true;
}

}  // namespace render
