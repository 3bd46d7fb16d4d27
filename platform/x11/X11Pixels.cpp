// BACKEND      x11: pixel conversion between X images and the picture.
// SUPPORTS     TrueColor and DirectColor formats of 8, 16, 24 and 32 bits per
//              pixel in either byte order, channels of 1 to 16 bits at any
//              position; a fast path for 32-bit blue-green-red-pad.
// LIMITATIONS  palette visuals and other pixel sizes are not supported (the
//              backend refuses such screens).
// DEPENDS      the standard library only.
#include "platform/x11/X11Pixels.h"

#include <bit>
#include <cstring>

#include "platform/ScreenTransfer.h"

namespace platform::x11 {
namespace {

// Raw pixel access for whole-byte pixel sizes, in the image's byte order.
template <int kBytes, bool kMostSignificantFirst>
uint32_t LoadPixel(const unsigned char* p) {
  // Shifts the bytes in from the most significant one, wherever it lies, so the host's own byte
  // order plays no part. With two bytes 34 12 stored least significant first, index 1 is read
  // first and the result is 0x1234.
  uint32_t value = 0;
  for (int i = 0; i < kBytes; ++i) {
    const int byte = kMostSignificantFirst ? i : kBytes - 1 - i;
    value = (value << 8) | p[byte];
  }
  return value;
}

template <int kBytes, bool kMostSignificantFirst>
void StorePixel(unsigned char* p, uint32_t value) {
  // The mirror of LoadPixel: i = 0 is the low byte, which goes last when the most significant
  // comes first. Bits above kBytes * 8 are dropped.
  for (int i = 0; i < kBytes; ++i) {
    const int byte = kMostSignificantFirst ? kBytes - 1 - i : i;
    p[byte] = static_cast<unsigned char>(value >> (8 * i));
  }
}

// One row of the common layout, which every frame goes through: four pixels
// (12 picture bytes) at a time as 32-bit words where the host allows it.
void PaddedBgrRow(const unsigned char* in, unsigned char* out, int columns, uint32_t pad) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The bound keeps each 12-byte read and 16-byte write inside the row. With 10 columns this
    // loop handles pixels 0 to 7 and leaves 8 and 9 to the loop below.
    for (; x + 4 <= columns; x += 4, in += 12, out += 16) {
      uint32_t w[3];
      // Copied with memcpy because a row pointer need not be aligned for 32-bit access.
      std::memcpy(w, in, sizeof w);  // b0 g0 r0 b1 | g1 r1 b2 g2 | r2 b3 g3 r3
      // Pixels straddle the words: the second takes b1 from the top byte of w[0], and g1 and r1
      // from the low half of w[1], moved up by 8. This holds only for little-endian loads, hence
      // the check above.
      const uint32_t pixels[4] = {
          (w[0] & 0xFFFFFFu) | pad,
          (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8) | pad,
          (w[1] >> 16) | ((w[2] & 0xFFu) << 16) | pad,
          (w[2] >> 8) | pad,
      };
      std::memcpy(out, pixels, sizeof pixels);
    }
  }
  // Finishes the last one to three pixels, or does the whole row on a big-endian host, byte by
  // byte.
  for (; x < columns; ++x, in += 3, out += 4) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = static_cast<unsigned char>(pad >> 24);
  }
}

// y counts from the top while the picture is stored bottom-up: with height 3, y = 0 gives the
// third stored row. y must lie in 0 to height - 1.
unsigned char* PictureRow(unsigned char* bits, int width, int height, int y) {
  return bits + static_cast<size_t>(height - 1 - y) * DibStride(width);
}

const unsigned char* PictureRow(const unsigned char* bits, int width, int height, int y) {
  return bits + static_cast<size_t>(height - 1 - y) * DibStride(width);
}

}  // namespace

PixelFormat::PixelFormat(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, int depth)
    : red_(MakeChannel(redMask)), green_(MakeChannel(greenMask)), blue_(MakeChannel(blueMask)) {
  // Shifting a 32-bit value by 32 is undefined, so depth 32 gets its own case. With 8-8-8 masks,
  // depth 24 leaves a fill of 0 and depth 32 leaves 0xFF000000.
  const uint32_t depthBits = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u;
  fill_ = depthBits & ~(red_.mask | green_.mask | blue_.mask);
}

PixelFormat::Channel PixelFormat::MakeChannel(uint32_t mask) {
  Channel channel;
  channel.mask = mask;
  if (mask == 0) {
    // A channel without bits still gets one entry: shift and lookupMask stay 0, so every pixel
    // looks up index 0, which must exist. fromByte is already all zeros.
    channel.toByte.assign(1, 0);
    return channel;
  }
  // The number of set bits serves as the channel's width, so the mask's bits must be contiguous.
  const int width = std::popcount(mask);
  // Channels wider than 16 bits are read by their top 16 bits.
  const int lookupBits = width > 16 ? 16 : width;
  // Mask 0xF800 gives shift 11 and lookupMask 31. A 20-bit channel starting at bit 0 gives shift
  // 4, which skips its low four bits.
  channel.shift = std::countr_zero(mask) + (width - lookupBits);
  channel.lookupMask = (1u << lookupBits) - 1u;
  channel.toByte.resize(channel.lookupMask + 1);
  // For a 5-bit channel, value 16 becomes (16 * 255 + 15) / 31 = 132.
  for (uint32_t value = 0; value <= channel.lookupMask; ++value) {
    // Rounded scaling keeps white white, and a screen value that goes into
    // the picture and back comes out unchanged.
    channel.toByte[value] =
        static_cast<uint8_t>((value * 255u + channel.lookupMask / 2) / channel.lookupMask);
  }
  // Held in 64 bits because byte * maximum can exceed 32 bits in a wide channel. Unlike the lookup
  // above, this uses the full width.
  const uint64_t maximum = (1ull << width) - 1;
  const int lowest = std::countr_zero(mask);
  for (uint32_t byte = 0; byte < 256; ++byte) {
    // Adding 127 rounds to nearest: in 5 bits, 132 becomes (132 * 31 + 127) / 255 = 16, and 255
    // gives exactly 31.
    const uint64_t value = (byte * maximum + 127) / 255;
    channel.fromByte[byte] = static_cast<uint32_t>(value << lowest) & mask;
  }
  return channel;
}

bool PixelFormat::Supports(int bitsPerPixel) {
  // Must match the cases in the two switches below, which do nothing for other sizes.
  return bitsPerPixel == 8 || bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

bool PixelFormat::IsPaddedBgr(const PixelRows& image) const {
  return image.bitsPerPixel == 32 && !image.mostSignificantFirst && red_.mask == 0xFF0000u &&
         green_.mask == 0xFF00u && blue_.mask == 0xFFu;
}

bool PixelFormat::IsNativeBgrWord(const PixelRows& image) const {
  // True when image and host agree on byte order. On a little-endian host the whole test equals
  // IsPaddedBgr; on a big-endian one it accepts images that IsPaddedBgr rejects.
  const bool nativeOrder = image.mostSignificantFirst == (std::endian::native == std::endian::big);
  return image.bitsPerPixel == 32 && nativeOrder && red_.mask == 0xFF0000u &&
         green_.mask == 0xFF00u && blue_.mask == 0xFFu;
}

// Nothing is clipped here: columns and rows must fit both the image and the picture, as
// ScreenTransfer ensures by taking the minimum of the sizes.
void PixelFormat::ImageToPicture(const PixelRows& image, int columns, int rows, unsigned char* bits,
                                 int width, int height) const {
  if (IsPaddedBgr(image)) {
    for (int y = 0; y < rows; ++y) {
      // Each row starts from bytesPerLine, since an image row may be longer than its pixels.
      const unsigned char* in = image.data + static_cast<size_t>(y) * image.bytesPerLine;
      unsigned char* out = PictureRow(bits, width, height, y);
      for (int x = 0; x < columns; ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
    return;
  }
  // The sign carries the byte order, so one switch picks both template arguments and the inner
  // loops need no test per pixel: 16 bits, most significant first, becomes -16.
  switch (image.bitsPerPixel * (image.mostSignificantFirst ? -1 : 1)) {
    case 32:
      return ReadRows<4, false>(image, columns, rows, bits, width, height);
    case -32:
      return ReadRows<4, true>(image, columns, rows, bits, width, height);
    case 24:
      return ReadRows<3, false>(image, columns, rows, bits, width, height);
    case -24:
      return ReadRows<3, true>(image, columns, rows, bits, width, height);
    case 16:
      return ReadRows<2, false>(image, columns, rows, bits, width, height);
    case -16:
      return ReadRows<2, true>(image, columns, rows, bits, width, height);
    // A single byte has no order, so both signs share one instance.
    case 8:
    case -8:
      return ReadRows<1, false>(image, columns, rows, bits, width, height);
    default:
      return;
  }
}

void PixelFormat::PictureToImage(const unsigned char* bits, int width, int height, int columns,
                                 int rows, const PixelRows& image) const {
  if (IsPaddedBgr(image)) {
    for (int y = 0; y < rows; ++y) {
      // Only the top byte of the fill is passed on, as the colours occupy the other three.
      PaddedBgrRow(PictureRow(bits, width, height, y),
                   image.data + static_cast<size_t>(y) * image.bytesPerLine, columns,
                   fill_ & 0xFF000000u);
    }
    return;
  }
  switch (image.bitsPerPixel * (image.mostSignificantFirst ? -1 : 1)) {
    case 32:
      return WriteRows<4, false>(bits, width, height, columns, rows, image);
    case -32:
      return WriteRows<4, true>(bits, width, height, columns, rows, image);
    case 24:
      return WriteRows<3, false>(bits, width, height, columns, rows, image);
    case -24:
      return WriteRows<3, true>(bits, width, height, columns, rows, image);
    case 16:
      return WriteRows<2, false>(bits, width, height, columns, rows, image);
    case -16:
      return WriteRows<2, true>(bits, width, height, columns, rows, image);
    case 8:
    case -8:
      return WriteRows<1, false>(bits, width, height, columns, rows, image);
    default:
      return;
  }
}

template <int kBytes, bool kMostSignificantFirst>
void PixelFormat::ReadRows(const PixelRows& image, int columns, int rows, unsigned char* bits,
                           int width, int height) const {
  for (int y = 0; y < rows; ++y) {
    const unsigned char* in = image.data + static_cast<size_t>(y) * image.bytesPerLine;
    unsigned char* out = PictureRow(bits, width, height, y);
    for (int x = 0; x < columns; ++x, in += kBytes, out += 3) {
      const uint32_t pixel = LoadPixel<kBytes, kMostSignificantFirst>(in);
      // The picture stores blue, green, red. Masking after the shift keeps each index within its
      // table.
      out[0] = blue_.toByte[(pixel >> blue_.shift) & blue_.lookupMask];
      out[1] = green_.toByte[(pixel >> green_.shift) & green_.lookupMask];
      out[2] = red_.toByte[(pixel >> red_.shift) & red_.lookupMask];
    }
  }
}

template <int kBytes, bool kMostSignificantFirst>
void PixelFormat::WriteRows(const unsigned char* bits, int width, int height, int columns, int rows,
                            const PixelRows& image) const {
  for (int y = 0; y < rows; ++y) {
    const unsigned char* in = PictureRow(bits, width, height, y);
    unsigned char* out = image.data + static_cast<size_t>(y) * image.bytesPerLine;
    for (int x = 0; x < columns; ++x, in += 3, out += kBytes) {
      // Each table entry is already in place and the channels do not overlap, so OR joins them:
      // white in 5-6-5 is 0xF800 | 0x07E0 | 0x001F = 0xFFFF.
      const uint32_t pixel =
          blue_.fromByte[in[0]] | green_.fromByte[in[1]] | red_.fromByte[in[2]] | fill_;
      StorePixel<kBytes, kMostSignificantFirst>(out, pixel);
    }
  }
}

}  // namespace platform::x11
