// What every picture reader must do with arbitrary bytes: refuse what is
// not a whole picture with a reason, never crash or read outside its input,
// and give back what it accepts unchanged through the matching writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "picture/Picture.h"

namespace fuzz {

// decode(data, size, picture, error) -> bool; encode(picture, bytes, error) -> bool.
template <typename Decode, typename Encode>
void CheckDecoderRoundTrip(const uint8_t* data, size_t size, const char* format, Decode decode,
                           Encode encode) {
  const std::string name(format);
  render::Picture picture;
  std::string error;
  if (!decode(data, size, picture, error)) {
    Check(!error.empty(), "a refused " + name + " without a reason");
    return;
  }
  Check(picture.width > 0 && picture.height > 0 &&
            picture.pixels.size() == size_t(picture.width) * size_t(picture.height),
        "a decoded picture whose size does not match its pixels");
  for (uint32_t pixel : picture.pixels) Check(pixel <= 0xFFFFFF, "a pixel with a top byte");

  std::vector<uint8_t> encoded;
  Check(encode(picture, encoded, error), "re-encoding failed: " + error);
  render::Picture again;
  Check(decode(encoded.data(), encoded.size(), again, error),
        "the re-encoded " + name + " is refused: " + error);
  Check(again.width == picture.width && again.height == picture.height &&
            again.pixels == picture.pixels,
        "the picture changed through the writer");
}

}  // namespace fuzz
