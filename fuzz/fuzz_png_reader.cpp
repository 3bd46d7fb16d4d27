// The render tool's PNG reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/DecoderRoundTrip.h"
#include "picture/PngCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CheckDecoderRoundTrip(data, size, "PNG", render::DecodePng, render::EncodePng);
  return 0;
}
