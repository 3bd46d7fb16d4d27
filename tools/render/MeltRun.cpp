#include "tools/render/MeltRun.h"

#include "effects/DrawRegion.h"
#include "effects/EffectSteps.h"
#include "effects/PreviewThumbnail.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"
#include "platform/offscreen/Offscreen.h"
#include "settings/Settings.h"

namespace render {
namespace {

void ShowOnScreen(const Picture& picture) {
  platform::offscreen::Reset(picture.width, picture.height);
  // The picture in the 24-bit buffer, not in two surfaces of 32-bit
  // pixels: the same pictures in fewer bytes, which keeps the largest
  // pictures within memory (Picture.h). The saver's way is tested against
  // this one.
  platform::offscreen::SetPresentSurfacesOffered(0);
  platform::offscreen::Screen screen;
  screen.width = picture.width;
  screen.height = picture.height;
  screen.pixels = picture.pixels;
  platform::offscreen::SetScreen(screen);
}

void TakeScreen(Picture& picture) {
  const platform::offscreen::Screen& screen = platform::offscreen::GetScreen();
  picture.width = screen.width;
  picture.height = screen.height;
  picture.pixels = screen.pixels;
}

// As the saver sets it up: the whole screen, or the preview's rectangle
// with its thumbnail painted first.
DrawRegion PrepareRegion(const Picture& input, const RenderOptions& options) {
  DrawRegion region{0, 0, input.width, input.height, false};
  if (options.preview) {
    const PreviewRect& rect = *options.preview;
    DrawPreviewThumbnail(rect.x, rect.y, rect.width, rect.height);
    region = DrawRegion{rect.x, rect.y, rect.width, rect.height, true};
  }
  return region;
}

}  // namespace

bool RunMelt(const Picture& input, const RenderOptions& options, const FrameSink& onFrame,
             Picture& output, std::string& error) {
  ShowOnScreen(input);
  effects::ResetRand();
  Settings settings;
  settings.numEffect = options.effect;
  settings.nbCycles = options.cycles;
  settings.isFull = options.full ? 1 : 0;

  DrawRegion region = PrepareRegion(input, options);
  CMyScreenImage image;
  if (image.Capture() == 0) {
    error = "out of memory for the picture";
    return false;
  }
  region.width -= 1;
  region.height -= 1;

  Picture frame;
  const int frames = options.FrameCount();
  for (int number = 1; number <= frames; ++number) {
    RunEffectSteps(image, region, settings, settings.nbCycles);
    image.Present();
    if (onFrame) {
      TakeScreen(frame);
      if (!onFrame(number, frame, error)) return false;
    }
  }
  TakeScreen(output);
  return true;
}

}  // namespace render
