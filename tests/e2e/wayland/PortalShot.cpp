// The desktop the screenshot portal hands over, as the saver takes it:
//   vitrascope-portal-shot OUT.ppm
// Exit 0 with a binary PPM, or 1 with the saver's one-line reason.
#include <cstdio>
#include <string>

#include "platform/wayland/WaylandPortalScreenshot.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vitrascope-portal-shot OUT.ppm\n");
    return 2;
  }
  platform::wayland::PortalPicture picture;
  std::string why;
  if (!platform::wayland::TakePortalScreenshot(&picture, &why)) {
    std::fprintf(stderr, "vitrascope-portal-shot: %s\n", why.c_str());
    return 1;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "P6\n%d %d\n255\n", picture.width, picture.height);
  const bool written =
      std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), out) == picture.rgb.size();
  return std::fclose(out) == 0 && written ? 0 : 1;
}
