// The saver's full-screen melt for a fixed number of frames, for comparing
// Windows with the offline render of the same picture: captures the screen,
// runs the frames as the frame loop does and presents each, then writes the
// picture it holds as a binary PPM. Frames are counted here, where the
// saver's own loop runs until the mouse moves.
//   MeltFrames effect cycles isFull frames output.ppm
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "effects/DrawRegion.h"
#include "effects/EffectStep.h"
#include "effects/ScreenImage.h"
#include "settings/Settings.h"

namespace {

bool WritePpm(const CMyScreenImage& image, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const int width = image.PictureWidth();
  const int height = image.PictureHeight();
  std::fprintf(file, "P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const PackedColour colour = image.ReadPixel(x, y);
      const unsigned char rgb[3] = {static_cast<unsigned char>(RedOf(colour)),
                                    static_cast<unsigned char>(GreenOf(colour)),
                                    static_cast<unsigned char>(BlueOf(colour))};
      std::fwrite(rgb, 1, 3, file);
    }
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s effect cycles isFull frames output.ppm\n", argv[0]);
    return 2;
  }
  Settings settings;
  settings.numEffect = std::atoi(argv[1]);
  settings.nbCycles = std::atoi(argv[2]);
  settings.isFull = std::atoi(argv[3]);
  const int frames = std::atoi(argv[4]);

  CMyScreenImage image;
  image.Capture();
  // As the frame loop sets it up for a full-screen run.
  DrawRegion region;
  region.width = GetSystemMetrics(SM_CXSCREEN) - 1;
  region.height = GetSystemMetrics(SM_CYSCREEN) - 1;
  MSG message{};
  for (int frame = 0; frame < frames; ++frame) {
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    for (int step = 0; step < settings.nbCycles; ++step) EffectStep(image, region, settings);
    image.Present();
  }
  // The system may still hold the last frame's drawing when the program ends
  // (the saver's loop never ends right after a present); reading a pixel of
  // the screen back waits until it is all on the screen.
  HDC screen = GetDC(nullptr);
  GetPixel(screen, 0, 0);
  ReleaseDC(nullptr, screen);
  if (!WritePpm(image, argv[5])) {
    std::fprintf(stderr, "cannot write %s\n", argv[5]);
    return 1;
  }
  return 0;
}
