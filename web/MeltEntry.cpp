// The web entry: the functions the page calls. The page owns the frame
// loop (it runs the steps of a frame in blocks between animation frames);
// this owns the picture, the generator and the melt, as the saver's loop
// does: one capture, then steps and presents.
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/DrawRegion.h"
#include "effects/EffectSteps.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"
#include "platform/web/WebScreen.h"
#include "settings/Settings.h"
#include "picture/Picture.h"
#include "sample/SampleDesktop.h"

namespace {

struct Melt {
  CMyScreenImage image;
  DrawRegion region;
  Settings settings;
};
std::unique_ptr<Melt> g_melt;

}  // namespace

extern "C" {

// Null when a width x height picture can be melted here, else why not.
const char* vs_picture_refusal(int width, int height) {
  const char* reason = nullptr;
  if (!render::CheckPictureSize(width, height, &reason)) return reason;
  return nullptr;
}

// Makes the screen width x height and returns its bytes (RGBA, top-down),
// for the page to fill; null when there is no memory for it, the screen
// then left as it was. Any melt ends.
unsigned char* vs_screen(int width, int height) {
  g_melt.reset();
  if (vs_picture_refusal(width, height) != nullptr) return nullptr;
  if (!platform::web::ResizeScreen(width, height)) return nullptr;
  return platform::web::ScreenBytes();
}

// Draws the made-up desktop on the screen.
void vs_draw_sample_desktop() {
  const int width = platform::web::ScreenWidth();
  const int height = platform::web::ScreenHeight();
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  sample::DrawSampleDesktop(pixels.data(), width, width, height);
  unsigned char* out = platform::web::ScreenBytes();
  for (const uint32_t pixel : pixels) {
    out[0] = static_cast<unsigned char>(pixel >> 16);
    out[1] = static_cast<unsigned char>(pixel >> 8);
    out[2] = static_cast<unsigned char>(pixel);
    out[3] = 255;
    out += 4;
  }
}

// Starts a melt of the screen as it is now: the generator from its first
// number, the whole screen as the region. 0 when the picture's memory
// cannot be had.
int vs_begin(int effect, int cycles, int full) {
  g_melt = std::make_unique<Melt>();
  effects::ResetRand();
  g_melt->settings.numEffect = effect;
  g_melt->settings.nbCycles = cycles;
  g_melt->settings.isFull = full != 0 ? 1 : 0;
  if (g_melt->image.Capture() == 0) {
    g_melt.reset();
    return 0;
  }
  const int width = platform::web::ScreenWidth();
  const int height = platform::web::ScreenHeight();
  // The steps' region is one less than the area, as the saver's loop has it.
  g_melt->region = DrawRegion{0, 0, width - 1, height - 1, false};
  return 1;
}

// Runs `count` steps of the melt (part of a frame, or all of it).
void vs_steps(int count) {
  if (g_melt) RunEffectSteps(g_melt->image, g_melt->region, g_melt->settings, count);
}

// Ends a frame: the picture onto the screen's bytes.
void vs_present() {
  if (g_melt) g_melt->image.Present();
}

}  // extern "C"
