// vitrascope-sample: writes a made-up desktop picture for vitrascope-render.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "sample/SampleDesktop.h"
#include "tools/render/ImageFile.h"

namespace {

// Reads "640x480" in two passes: the first number must stop at an 'x', and the second must use up
// the rest. Width and height may already be overwritten on failure, so the caller must not go on
// with them.
bool ParseSize(const char* text, int& width, int& height) {
  const char* end = text + std::strlen(text);
  auto [mid, code] = std::from_chars(text, end, width);
  if (code != std::errc() || mid == end || *mid != 'x') return false;
  auto [last, code2] = std::from_chars(mid + 1, end, height);
  return code2 == std::errc() && last == end && width > 0 && height > 0 &&
         width <= render::kMaxSide && height <= render::kMaxSide;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when the picture can't be written and 0 on success.
int main(int argc, char** argv) {
  int width = 1280;
  int height = 720;
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    // A "--size" with nothing after it fails this test and, because of its dash, the next one too,
    // so it ends at the usage text. A second file name gets there as well, since output is already
    // set.
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      if (!ParseSize(argv[++i], width, height)) {
        std::fprintf(stderr, "vitrascope-sample: --size wants WxH, each 1...%d\n",
                     render::kMaxSide);
        return 2;
      }
    } else if (output == nullptr && argv[i][0] != '-') {
      output = argv[i];
    } else {
      std::fprintf(stderr, "usage: vitrascope-sample [--size WxH] OUTPUT.png|OUTPUT.ppm\n");
      return 2;
    }
  }
  if (output == nullptr) {
    std::fprintf(stderr, "usage: vitrascope-sample [--size WxH] OUTPUT.png|OUTPUT.ppm\n");
    return 2;
  }
  render::Picture picture;
  picture.width = width;
  picture.height = height;
  // The cast makes the multiplication run in size_t instead of int.
  picture.pixels.resize(static_cast<size_t>(width) * height);
  sample::DrawSampleDesktop(picture.pixels.data(), width, width, height);
  std::string error;
  if (!render::WritePictureFile(output, picture, error)) {
    std::fprintf(stderr, "vitrascope-sample: cannot write %s: %s\n", output, error.c_str());
    return 1;
  }
  return 0;
}
