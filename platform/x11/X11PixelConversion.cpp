// BACKEND      x11: pixel conversion between X images and the picture.
// SUPPORTS     TrueColor and DirectColor-like formats of 8, 16, 24 and 32 bits
//              per pixel in either byte order, channels of 1 to 16 bits at
//              any position; a fast path for 32-bit blue-green-red-pad.
// LIMITATIONS  palette visuals are not supported (the backend refuses them);
//              other pixel sizes go through XGetPixel/XPutPixel, slowly.
// DEPENDS      Xlib.
#include "platform/x11/X11PixelConversion.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstring>

#include "platform/ScreenTransfer.h"

namespace platform::x11 {
namespace {

// Raw pixel access for whole-byte pixel sizes, in the image's byte order.
template <int kBytes, bool kMostSignificantFirst>
uint32_t LoadPixel(const unsigned char* p) {
  uint32_t value = 0;
  // The value is built from its most significant byte down, so only the order in which bytes are
  // picked depends on the image. With two bytes 0x34 0x12, least significant first, p[1] is read
  // before p[0] and the result is 0x1234.
  for (int i = 0; i < kBytes; ++i) {
    const int byte = kMostSignificantFirst ? i : kBytes - 1 - i;
    value = (value << 8) | p[byte];
  }
  return value;
}

template <int kBytes, bool kMostSignificantFirst>
void StorePixel(unsigned char* p, uint32_t value) {
  for (int i = 0; i < kBytes; ++i) {
    // Here the least significant byte is taken first, so it lands last in memory when the most
    // significant byte leads. Bits above kBytes bytes are dropped.
    const int byte = kMostSignificantFirst ? kBytes - 1 - i : i;
    p[byte] = static_cast<unsigned char>(value >> (8 * i));
  }
}

// The picture's rows are stored bottom-up while y counts from the top: with a height of 3, y = 0
// is the last stored row, at 2 strides. The height must be the picture's own, not the number of
// rows being converted, and y must be below it.
unsigned char* PictureRow(unsigned char* bits, int width, int height, int y) {
  return bits + static_cast<size_t>(height - 1 - y) * DibStride(width);
}

const unsigned char* PictureRow(const unsigned char* bits, int width, int height, int y) {
  return bits + static_cast<size_t>(height - 1 - y) * DibStride(width);
}

}  // namespace

PixelFormat::PixelFormat(const Visual& visual, int depth)
    : red_(MakeChannel(static_cast<uint32_t>(visual.red_mask))),
      green_(MakeChannel(static_cast<uint32_t>(visual.green_mask))),
      blue_(MakeChannel(static_cast<uint32_t>(visual.blue_mask))) {
  // Shifting a 32-bit value by 32 is undefined, hence the separate case. The fill is every bit of
  // the depth that no channel claims: with three 8-bit channels in the low 24 bits it is
  // 0xFF000000 at depth 32 and 0 at depth 24.
  const uint32_t depthBits = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u;
  fill_ = depthBits & ~(red_.mask | green_.mask | blue_.mask);
}

// Builds both lookup tables up front, so that converting a pixel needs no division. The mask's bit
// count is taken as the channel's width, which holds only when its bits are contiguous.
PixelFormat::Channel PixelFormat::MakeChannel(uint32_t mask) {
  Channel channel;
  channel.mask = mask;
  // An absent channel reads as 0. Returning here also keeps the scaling below from dividing by a
  // lookupMask of zero.
  if (mask == 0) {
    channel.toByte.assign(1, 0);
    return channel;
  }
  const int width = std::popcount(mask);
  // Channels wider than 16 bits are read by their top 16 bits.
  const int lookupBits = width > 16 ? 16 : width;
  // For mask 0xF800 the width is 5, the shift 11 and lookupMask 31. A 20-bit channel starting at
  // bit 0 gets a shift of 4, which discards its low bits and caps the table at 65536 entries.
  channel.shift = std::countr_zero(mask) + (width - lookupBits);
  channel.lookupMask = (1u << lookupBits) - 1u;
  channel.toByte.resize(channel.lookupMask + 1);
  for (uint32_t value = 0; value <= channel.lookupMask; ++value) {
    // Rounded scaling keeps white white, and a screen value that goes into
    // the picture and back comes out unchanged.
    channel.toByte[value] =
        static_cast<uint8_t>((value * 255u + channel.lookupMask / 2) / channel.lookupMask);
  }
  // This direction uses the channel's full width, not the lookup width, and 64 bits because 255
  // times a wide maximum overflows 32. With mask 0xF800, byte 128 gives (128 * 31 + 127) / 255 =
  // 16, stored in place as 0x8000.
  const uint64_t maximum = (1ull << width) - 1;
  const int lowest = std::countr_zero(mask);
  for (uint32_t byte = 0; byte < 256; ++byte) {
    const uint64_t value = (byte * maximum + 127) / 255;
    channel.fromByte[byte] = static_cast<uint32_t>(value << lowest) & mask;
  }
  return channel;
}

// With these masks and the least significant byte first, a pixel lies in memory as blue, green,
// red, pad. Its first three bytes are then in the picture's own order and can be copied without
// the tables.
bool PixelFormat::IsPaddedBgr(const XImage& image) const {
  return image.bits_per_pixel == 32 && image.byte_order == LSBFirst &&
         red_.mask == 0xFF0000u && green_.mask == 0xFF00u && blue_.mask == 0xFFu;
}

// Converts the top-left columns by rows pixels. Nothing is clipped, so that area must fit both the
// image and the picture; picture bytes outside it stay as they were.
void PixelFormat::ImageToPicture(const XImage& image, int columns, int rows, unsigned char* bits,
                                 int width, int height) const {
  if (IsPaddedBgr(image)) {
    for (int y = 0; y < rows; ++y) {
      const unsigned char* in = reinterpret_cast<const unsigned char*>(image.data) +
                                static_cast<size_t>(y) * image.bytes_per_line;
      unsigned char* out = PictureRow(bits, width, height, y);
      for (int x = 0; x < columns; ++x, in += 4, out += 3) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
    return;
  }
  // Being generic, this is instantiated for each loader, so pixel size and byte order are chosen
  // once per image instead of once per pixel.
  auto convertRows = [&](auto load, int bytesPerPixel) {
    for (int y = 0; y < rows; ++y) {
      const unsigned char* in = reinterpret_cast<const unsigned char*>(image.data) +
                                static_cast<size_t>(y) * image.bytes_per_line;
      unsigned char* out = PictureRow(bits, width, height, y);
      for (int x = 0; x < columns; ++x, in += bytesPerPixel, out += 3) {
        const uint32_t pixel = load(in, x, y);
        // With masks 0xF800, 0x7E0 and 0x1F, pixel 0x8410 splits into blue 16, green 32 and red
        // 16, which the tables turn into 132, 130 and 132.
        out[0] = blue_.toByte[(pixel >> blue_.shift) & blue_.lookupMask];
        out[1] = green_.toByte[(pixel >> green_.shift) & green_.lookupMask];
        out[2] = red_.toByte[(pixel >> red_.shift) & red_.lookupMask];
      }
    }
  };
  const bool msb = image.byte_order == MSBFirst;
  switch (image.bits_per_pixel) {
    case 32:
      if (msb) convertRows([](const unsigned char* p, int, int) { return LoadPixel<4, true>(p); }, 4);
      else convertRows([](const unsigned char* p, int, int) { return LoadPixel<4, false>(p); }, 4);
      return;
    case 24:
      if (msb) convertRows([](const unsigned char* p, int, int) { return LoadPixel<3, true>(p); }, 3);
      else convertRows([](const unsigned char* p, int, int) { return LoadPixel<3, false>(p); }, 3);
      return;
    case 16:
      if (msb) convertRows([](const unsigned char* p, int, int) { return LoadPixel<2, true>(p); }, 2);
      else convertRows([](const unsigned char* p, int, int) { return LoadPixel<2, false>(p); }, 2);
      return;
    case 8:
      convertRows([](const unsigned char* p, int, int) { return LoadPixel<1, false>(p); }, 1);
      return;
    default: {
      // XGetPixel takes a non-const image although it only reads, hence the cast. It finds the
      // pixel by x and y, so the byte step is 0 and the row pointer goes unused.
      XImage* source = const_cast<XImage*>(&image);
      convertRows(
          [source](const unsigned char*, int x, int y) {
            return static_cast<uint32_t>(XGetPixel(source, x, y));
          },
          0);
      return;
    }
  }
}

// The reverse of ImageToPicture, with the same demand that columns by rows fit both sides. The
// image's memory must already be allocated, as rows are written straight into it.
void PixelFormat::PictureToImage(const unsigned char* bits, int width, int height, int columns,
                                 int rows, XImage& image) const {
  if (IsPaddedBgr(image)) {
    // The fast path skips the tables, so the fill has to be written by hand; only its top byte can
    // be set here, since the channels cover the other three.
    const unsigned char pad = static_cast<unsigned char>(fill_ >> 24);
    for (int y = 0; y < rows; ++y) {
      const unsigned char* in = PictureRow(bits, width, height, y);
      unsigned char* out =
          reinterpret_cast<unsigned char*>(image.data) + static_cast<size_t>(y) * image.bytes_per_line;
      for (int x = 0; x < columns; ++x, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = pad;
      }
    }
    return;
  }
  auto convertRows = [&](auto store, int bytesPerPixel) {
    for (int y = 0; y < rows; ++y) {
      const unsigned char* in = PictureRow(bits, width, height, y);
      unsigned char* out =
          reinterpret_cast<unsigned char*>(image.data) + static_cast<size_t>(y) * image.bytes_per_line;
      for (int x = 0; x < columns; ++x, in += 3, out += bytesPerPixel) {
        // Each fromByte entry is already shifted into place and held within its channel's mask, so
        // OR is enough to join them with the fill.
        const uint32_t pixel =
            blue_.fromByte[in[0]] | green_.fromByte[in[1]] | red_.fromByte[in[2]] | fill_;
        store(out, x, y, pixel);
      }
    }
  };
  const bool msb = image.byte_order == MSBFirst;
  switch (image.bits_per_pixel) {
    case 32:
      if (msb) convertRows([](unsigned char* p, int, int, uint32_t v) { StorePixel<4, true>(p, v); }, 4);
      else convertRows([](unsigned char* p, int, int, uint32_t v) { StorePixel<4, false>(p, v); }, 4);
      return;
    case 24:
      if (msb) convertRows([](unsigned char* p, int, int, uint32_t v) { StorePixel<3, true>(p, v); }, 3);
      else convertRows([](unsigned char* p, int, int, uint32_t v) { StorePixel<3, false>(p, v); }, 3);
      return;
    case 16:
      if (msb) convertRows([](unsigned char* p, int, int, uint32_t v) { StorePixel<2, true>(p, v); }, 2);
      else convertRows([](unsigned char* p, int, int, uint32_t v) { StorePixel<2, false>(p, v); }, 2);
      return;
    case 8:
      convertRows([](unsigned char* p, int, int, uint32_t v) { StorePixel<1, false>(p, v); }, 1);
      return;
    default:
      // XPutPixel works out the position and bit layout from the image itself, so the output
      // pointer is ignored and does not advance.
      convertRows([&image](unsigned char*, int x, int y, uint32_t v) { XPutPixel(&image, x, y, v); },
                  0);
      return;
  }
}

}  // namespace platform::x11
