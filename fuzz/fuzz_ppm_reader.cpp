// The render tool's PPM reader on arbitrary bytes: it must refuse what is
// not a whole binary PPM with a reason, never crash or read outside its
// input, and what it accepts must come back unchanged through the writer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "tools/render/PpmCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  render::Picture picture;
  std::string error;
  if (!render::DecodePpm(data, size, picture, error)) {
    fuzz::Check(!error.empty(), "a refused PPM without a reason");
    return 0;
  }
  fuzz::Check(picture.width > 0 && picture.height > 0 &&
                  picture.pixels.size() == size_t(picture.width) * size_t(picture.height),
              "a decoded picture whose size does not match its pixels");
  for (uint32_t pixel : picture.pixels) fuzz::Check(pixel <= 0xFFFFFF, "a pixel with a top byte");

  std::vector<uint8_t> encoded;
  render::EncodePpm(picture, encoded);
  render::Picture again;
  fuzz::Check(render::DecodePpm(encoded.data(), encoded.size(), again, error),
              "the re-encoded PPM is refused: " + error);
  fuzz::Check(again.width == picture.width && again.height == picture.height &&
                  again.pixels == picture.pixels,
              "the picture changed through the writer");
  return 0;
}
