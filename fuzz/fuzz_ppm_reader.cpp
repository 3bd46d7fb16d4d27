// The render tool's PPM reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/DecoderRoundTrip.h"
#include "picture/PpmCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::CheckDecoderRoundTrip(
      data, size, "PPM", render::DecodePpm,
      [](const render::Picture& picture, std::vector<uint8_t>& out, std::string& /*error*/) {
        render::EncodePpm(picture, out);
        return true;
      });
  return 0;
}
