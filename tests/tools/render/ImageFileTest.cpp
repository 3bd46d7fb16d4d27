// The render tool's picture files: PNG and PPM decoding of every shape the
// formats allow, refusal of broken data, and the write that leaves no
// partial file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "tools/render/ImageFile.h"
#include "picture/PngCodec.h"
#include "picture/PpmCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;
using render::Picture;

// Checks the picture codecs in memory first and then the file functions that choose between them
// by the name's ending. Pictures come either from Sample, passed through the tool's own encoders,
// or from MakePng, which assembles a PNG byte by byte so that colour types, palettes and false
// sizes can be tried. The cases sit mostly in tables: accepted input is compared by pixels,
// refused input by the text of its error. The file tests each work in a fresh folder, so a
// leftover temporary file shows up as an extra entry.
Picture Sample(int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  for (int i = 0; i < width * height; ++i) {
    // Gives neighbouring pixels different values in all three channels: pixel 0 is 0x010203, pixel
    // 1 is 0x301F3A. The mask keeps the top byte zero, as the decoders' 0xRRGGBB words have it, so
    // whole vectors can be compared.
    picture.pixels.push_back((static_cast<uint32_t>(i) * 0x2F1D37u + 0x10203u) & 0xFFFFFFu);
  }
  return picture;
}

// ---- A minimal PNG writer (stored deflate blocks), for colour types the
// tool itself never writes.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  // Inverting on entry and again on return lets a finished checksum be passed back as `crc` to
  // continue over more data; the default 0 becomes the all-ones start value.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the polynomial
    // is applied only when the bit shifted out was set.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(Bytes& out, uint32_t value) {
  // The shift has to be signed: the loop ends when it reaches -8. 0x01020304 comes out as 01 02 03
  // 04.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the four type letters and the data but not the length, so both are joined
  // before it is taken. The type's terminating zero is left out.
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  out.insert(out.end(), typed.begin(), typed.end());
  PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// Wraps the bytes in a zlib stream without compressing them: a two-byte header, stored blocks, and
// the Adler-32 of the raw data.
Bytes Zlib(const Bytes& raw) {
  // Read as one big-endian number the header must be a multiple of 31: 0x7801 is 30721, or 31 *
  // 991.
  Bytes out = {0x78, 0x01};
  size_t at = 0;
  // The body runs at least once, so empty input still gets the final block that a deflate stream
  // needs. A stored block's length field has 16 bits, hence pieces of at most 65535 bytes.
  do {
    const size_t length = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + length == raw.size();
    // The low bit marks the last block and the two type bits above it are zero for "stored"; the
    // rest of the byte is padding up to the length field.
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<uint8_t>(length));
    out.push_back(static_cast<uint8_t>(length >> 8));
    // The length is repeated with its bits inverted, low byte first as before: a length of 3 is
    // written 03 00 FC FF.
    out.push_back(static_cast<uint8_t>(~length));
    out.push_back(static_cast<uint8_t>(~length >> 8));
    out.insert(out.end(), raw.begin() + at, raw.begin() + at + length);
    at += length;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  // The Adler-32 goes out big-endian, unlike the block lengths, with the sum of sums in the upper
  // half.
  PutBigEndian(out, (b << 16) | a);
  return out;
}

// `rows` are the scanlines without their filter byte.
Bytes MakePng(uint32_t width, uint32_t height, int depth, int colourType,
              const std::vector<Bytes>& rows, const Bytes& palette = {}) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  // The three zeros are the compression method, the filter method and "not interlaced". Width and
  // height are not compared with `rows`, which lets tests declare sizes the data does not fill.
  header.insert(header.end(),
                {static_cast<uint8_t>(depth), static_cast<uint8_t>(colourType), 0, 0, 0});
  PutChunk(out, "IHDR", header);
  // The palette has to come before the image data that refers to it.
  if (!palette.empty()) PutChunk(out, "PLTE", palette);
  Bytes raw;
  for (const Bytes& row : rows) {
    // Filter type 0 means the scanline's bytes are stored as they are.
    raw.push_back(0);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  PutChunk(out, "IDAT", Zlib(raw));
  PutChunk(out, "IEND", {});
  return out;
}

Bytes EncodedPng(const Picture& picture) {
  Bytes bytes;
  std::string error;
  EXPECT_TRUE(render::EncodePng(picture, bytes, error)) << error;
  return bytes;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// ---- PNG

TEST(ImageFileTest, PngRoundTripKeepsEveryPixel) {
  for (const Picture& picture : {Sample(1, 1), Sample(7, 5), Sample(300, 3)}) {
    Picture decoded;
    std::string error;
    const Bytes bytes = EncodedPng(picture);
    ASSERT_TRUE(render::DecodePng(bytes.data(), bytes.size(), decoded, error)) << error;
    EXPECT_EQ(decoded.width, picture.width);
    EXPECT_EQ(decoded.height, picture.height);
    EXPECT_EQ(decoded.pixels, picture.pixels);
  }
}

TEST(ImageFileTest, PngColourTypesAllBecomeRgb) {
  // In the 1-bit case 0xA0 is 10100000: its top three bits give white, black, white, and the other
  // five are padding. In the palette case index 1 is the second triple, 200, 100, 50, which is
  // 0xC86432.
  const struct {
    const char* what;
    Bytes png;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {"grey 8-bit", MakePng(2, 1, 8, 0, {{0x10, 0xF0}}), {0x101010, 0xF0F0F0}},
      {"grey 1-bit", MakePng(3, 1, 1, 0, {{0xA0}}), {0xFFFFFF, 0x000000, 0xFFFFFF}},
      {"grey and alpha", MakePng(1, 1, 8, 4, {{0x33, 0x00}}), {0x333333}},
      {"rgba, alpha dropped",
       MakePng(2, 1, 8, 6, {{1, 2, 3, 0, 4, 5, 6, 255}}),
       {0x010203, 0x040506}},
      {"palette",
       MakePng(2, 2, 8, 3, {{1, 0}, {0, 1}}, {9, 8, 7, 200, 100, 50}),
       {0xC86432, 0x090807, 0x090807, 0xC86432}},
      {"rgb 16-bit keeps the high bytes",
       MakePng(1, 1, 16, 2, {{0xAB, 0x01, 0xCD, 0x02, 0xEF, 0x03}}),
       {0xABCDEF}},
  };
  for (const auto& c : cases) {
    Picture decoded;
    std::string error;
    ASSERT_TRUE(render::DecodePng(c.png.data(), c.png.size(), decoded, error))
        << c.what << ": " << error;
    EXPECT_EQ(decoded.pixels, c.pixels) << c.what;
  }
}

TEST(ImageFileTest, PngRefusesWhatIsNotAWholePng) {
  Picture decoded;
  std::string error;
  const Bytes text = AsBytes("hello, not a picture");
  EXPECT_FALSE(render::DecodePng(text.data(), text.size(), decoded, error));
  EXPECT_EQ(error, "not a PNG file");
  EXPECT_FALSE(render::DecodePng(nullptr, 0, decoded, error));

  const Bytes whole = EncodedPng(Sample(9, 4));
  // Every proper prefix is tried, from no bytes at all to a file lacking only the last byte of its
  // closing chunk.
  for (size_t size = 0; size < whole.size(); ++size) {
    ASSERT_FALSE(render::DecodePng(whole.data(), size, decoded, error)) << "prefix " << size;
    ASSERT_FALSE(error.empty());
  }
}

TEST(ImageFileTest, PngSurvivesEveryCorruptedByte) {
  const Bytes whole = EncodedPng(Sample(6, 5));
  // Starts after the eight signature bytes. A damaged file may still be accepted, but then the
  // pixel count has to match the reported size; otherwise an error text is required.
  for (size_t at = 8; at < whole.size(); ++at) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes broken = whole;
      broken[at] ^= flip;
      Picture decoded;
      std::string error;
      if (render::DecodePng(broken.data(), broken.size(), decoded, error)) {
        EXPECT_EQ(decoded.pixels.size(), static_cast<size_t>(decoded.width) * decoded.height);
      } else {
        EXPECT_FALSE(error.empty());
      }
    }
  }
}

TEST(ImageFileTest, PngTooLargeIsRefusedBeforeDecoding) {
  for (auto [width, height] :
       {std::pair{16385u, 1u}, std::pair{1u, 20000u}, std::pair{9000u, 9000u}}) {
    // The data holds one pixel whatever the header claims, so getting "too large" rather than a
    // complaint about the data shows that the size is judged first. 9000 x 9000 passes on its
    // sides and fails on its 81,000,000 pixels.
    const Bytes png = MakePng(width, height, 8, 0, {{0}});
    Picture decoded;
    std::string error;
    EXPECT_FALSE(render::DecodePng(png.data(), png.size(), decoded, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_TRUE(decoded.pixels.empty());
  }
}

// The same decoder for a reader with limits of its own (larger sides, no
// bound on the pixels in all), giving RGB rows.
TEST(ImageFileTest, PngRgbRowsWithinOtherLimits) {
  // The total equals a full square of the longest side, so only the side limit can ever refuse a
  // picture.
  const render::PictureLimits wide{32768, int64_t{32768} * 32768};
  const Bytes longRow = MakePng(20000, 1, 8, 0, {Bytes(20000, 0x40)});
  Picture words;
  std::string error;
  // The same file is refused here and accepted just below, so the limits passed in make the
  // difference.
  EXPECT_FALSE(render::DecodePng(longRow.data(), longRow.size(), words, error));
  render::RgbPicture rgb;
  ASSERT_TRUE(render::DecodePngRgb(longRow.data(), longRow.size(), wide, rgb, error)) << error;
  EXPECT_EQ(rgb.width, 20000);
  EXPECT_EQ(rgb.height, 1);
  EXPECT_EQ(rgb.rgb, Bytes(60000, 0x40));

  const Bytes palette = MakePng(2, 2, 8, 3, {{1, 0}, {0, 1}}, {9, 8, 7, 200, 100, 50});
  ASSERT_TRUE(render::DecodePngRgb(palette.data(), palette.size(), render::kMeltLimits, rgb, error))
      << error;
  EXPECT_EQ(rgb.rgb, (Bytes{200, 100, 50, 9, 8, 7, 9, 8, 7, 200, 100, 50}));
  // 40 * 25 is exactly 1000 pixels: a picture that just reaches the limit is accepted.
  const Bytes exact = MakePng(40, 25, 8, 0, std::vector<Bytes>(25, Bytes(40, 1)));
  EXPECT_TRUE(render::DecodePngRgb(exact.data(), exact.size(), {100, 1000}, rgb, error)) << error;

  // 50 x 50 is within 100 a side but has 2500 pixels, over the 1000 allowed. The message mentions
  // the total only when it is tighter than the sides alone.
  const struct {
    render::PictureLimits limits;
    uint32_t width, height;
    const char* reason;
  } refusals[] = {
      {wide, 32769, 1, "picture too large (limit: 32768 pixels a side)"},
      {{100, 1000}, 101, 1, "picture too large (limit: 100 pixels a side, 1000 pixels in all)"},
      {{100, 1000}, 50, 50, "picture too large (limit: 100 pixels a side, 1000 pixels in all)"},
  };
  for (const auto& r : refusals) {
    const Bytes png = MakePng(r.width, r.height, 8, 0, {{0}});
    ASSERT_FALSE(render::DecodePngRgb(png.data(), png.size(), r.limits, rgb, error));
    EXPECT_EQ(error, r.reason) << r.width << "x" << r.height;
    // `rgb` still held the 40 x 25 picture before the first refusal, so this also shows that a
    // refusal clears earlier results.
    EXPECT_TRUE(rgb.rgb.empty() && rgb.width == 0 && rgb.height == 0);
  }
  const Bytes text = AsBytes("hello, not a picture");
  EXPECT_FALSE(render::DecodePngRgb(text.data(), text.size(), wide, rgb, error));
  EXPECT_EQ(error, "not a PNG file");
}

TEST(ImageFileTest, PictureLimitsSayTheSameForTheMelt) {
  // One size breaks the side limit, one the total, and one has no pixels; both overloads must word
  // each refusal alike.
  for (auto [width, height] : {std::pair{16385, 1}, std::pair{9000, 9000}, std::pair{0, 3}}) {
    const char* fixed = nullptr;
    std::string named;
    EXPECT_FALSE(render::CheckPictureSize(width, height, &fixed));
    EXPECT_FALSE(render::CheckPictureSize(width, height, render::kMeltLimits, named));
    EXPECT_EQ(named, fixed);
  }
}

TEST(ImageFileTest, PngSignatureAlone) {
  const Bytes png = EncodedPng(Sample(2, 2));
  EXPECT_TRUE(render::IsPng(png.data(), png.size()));
  // The eight signature bytes are enough, with nothing after them; seven are not.
  EXPECT_TRUE(render::IsPng(png.data(), 8));
  EXPECT_FALSE(render::IsPng(png.data(), 7));
  const Bytes text = AsBytes("hello, not a picture");
  EXPECT_FALSE(render::IsPng(text.data(), text.size()));
  EXPECT_FALSE(render::IsPng(nullptr, 0));
}

// ---- PPM

TEST(ImageFileTest, PpmRoundTripAndHeaderForms) {
  const Picture picture = Sample(5, 3);
  Bytes bytes;
  render::EncodePpm(picture, bytes);
  Picture decoded;
  std::string error;
  ASSERT_TRUE(render::DecodePpm(bytes.data(), bytes.size(), decoded, error)) << error;
  EXPECT_EQ(decoded.pixels, picture.pixels);

  // Samples holding zero bytes need an explicit length, or the string would end at the first zero:
  // 10 header bytes and 3 samples make 13. With maxval 15 the sample 8 becomes 8 * 255 / 15 = 136,
  // or 0x88. In the first case the single carriage return after 255 ends the header.
  const struct {
    const char* what;
    std::string data;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {"comments and odd spacing",
       "P6 # made by hand\n2\t1 #w h\n255\r\x01\x02\x03\x04\x05\x06",
       {0x010203, 0x040506}},
      {"maxval 15 scales", std::string("P6 1 1 15\n\x0F\x00\x08", 13), {0xFF0088}},
      {"maxval 65535, two bytes a sample",
       std::string("P6 1 1 65535\n\xAB\xCD\x00\x00\xFF\xFF", 19),
       {0xAB00FF}},
      {"trailing bytes ignored", "P6 1 1 255\nabcdef", {0x616263}},
  };
  for (const auto& c : cases) {
    const Bytes data = AsBytes(c.data);
    ASSERT_TRUE(render::DecodePpm(data.data(), data.size(), decoded, error))
        << c.what << ": " << error;
    EXPECT_EQ(decoded.pixels, c.pixels) << c.what;
  }
}

TEST(ImageFileTest, PpmRefusesBrokenFiles) {
  // The oversized headers carry no pixel data, yet "too large" is expected rather than
  // "truncated", so the size is judged first. 2 x 2 pixels need 12 bytes and get 3; 0xC8 is 200,
  // above the maxval of 100.
  const struct {
    std::string data;
    const char* reason;
  } cases[] = {
      {"", "not a binary PPM"},
      {"P3 1 1 255\n1 2 3\n", "not a binary PPM"},
      {"P6", "malformed"},
      {"P6 1 1\n", "malformed"},
      {"P6 x 1 255\n", "malformed"},
      {"P6 1 1 255", "malformed"},
      {"P6 1 1 0\n\x00\x00\x00", "malformed"},
      {"P6 1 1 65536\n", "malformed"},
      {"P6 99999999999999999999 1 255\n", "malformed"},
      {"P6 0 1 255\n", "no pixels"},
      {"P6 16385 1 255\n", "too large"},
      {"P6 9000 9000 255\n", "too large"},
      {"P6 2 2 255\n\x01\x02\x03", "truncated"},
      {"P6 1 1 100\n\x01\x02\xC8", "above its maxval"},
  };
  for (const auto& c : cases) {
    const Bytes data = AsBytes(c.data);
    Picture decoded;
    std::string error;
    EXPECT_FALSE(render::DecodePpm(data.data(), data.size(), decoded, error)) << c.data;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.data << " gave " << error;
  }
}

// ---- Files

class ImageFileDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Random, so that builds testing side by side do not share folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("vitrascope-imagefile-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(std::random_device{}()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A directory is listed in no particular order, so callers compare the number of names or a
  // single name.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  std::filesystem::path dir_;
};

TEST_F(ImageFileDirTest, WritesAndReadsBothFormatsByEnding) {
  const Picture picture = Sample(11, 7);
  // The mixed-case endings show that letter case does not matter in choosing the format.
  for (const char* name : {"a.png", "b.PPM", "c.Png"}) {
    const std::string path = (dir_ / name).string();
    std::string error;
    ASSERT_TRUE(render::WritePictureFile(path, picture, error)) << error;
    // Writing again must replace the existing file, not fail on it.
    ASSERT_TRUE(render::WritePictureFile(path, picture, error)) << "overwrite: " << error;
    Picture read;
    ASSERT_TRUE(render::ReadPictureFile(path, read, error)) << error;
    EXPECT_EQ(read.pixels, picture.pixels);
  }
  // Reading back would also succeed if both endings wrote one format, so the file's first bytes
  // are checked directly.
  std::ifstream ppm(dir_ / "b.PPM", std::ios::binary);
  std::string start(2, '\0');
  ppm.read(start.data(), 2);
  EXPECT_EQ(start, "P6");
  EXPECT_EQ(Entries().size(), 3u);  // no temporary files left
}

TEST_F(ImageFileDirTest, FailedWritesLeaveNothingBehind) {
  const Picture picture = Sample(3, 3);
  std::string error;
  EXPECT_FALSE(render::WritePictureFile((dir_ / "missing" / "out.png").string(), picture, error));
  EXPECT_FALSE(error.empty());
  // A folder already has the target's name, so the finished picture cannot be put in its place.
  std::filesystem::create_directory(dir_ / "taken.png");
  EXPECT_FALSE(render::WritePictureFile((dir_ / "taken.png").string(), picture, error));
  EXPECT_FALSE(render::WritePictureFile((dir_ / "out.jpg").string(), picture, error));
  EXPECT_NE(error.find("unknown picture format"), std::string::npos);
  // The folder made above is the only entry allowed; a partial or temporary file from any of the
  // three attempts would appear beside it.
  EXPECT_EQ(Entries(), std::vector<std::string>{"taken.png"});
}

TEST_F(ImageFileDirTest, ReadingReportsWhyItFailed) {
  std::ofstream(dir_ / "text.png") << "not a png";
  std::filesystem::create_directory(dir_ / "folder.ppm");
  // picture.bmp does not exist, yet the reason expected is its format: an unknown ending is
  // reported ahead of a missing file.
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {(dir_ / "absent.png").string(), "No such file"},
      {(dir_ / "text.png").string(), "not a PNG file"},
      {(dir_ / "folder.ppm").string(), "folder"},
      {(dir_ / "picture.bmp").string(), "unknown picture format"},
  };
  for (const auto& c : cases) {
    Picture picture;
    std::string error;
    EXPECT_FALSE(render::ReadPictureFile(c.path, picture, error)) << c.path;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << " gave " << error;
  }
}

}  // namespace
