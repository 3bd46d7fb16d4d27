// A batch of steps against the single step it stands for: RunEffectSteps
// must leave exactly the picture and the generator state that as many
// calls of EffectStep leave, wherever the picture lives (the buffer, one
// lent surface, or two) and wherever the positions fall.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "effects/EffectStep.h"
#include "effects/EffectSteps.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"
#include "platform/offscreen/Offscreen.h"

namespace {

struct StepRun {
  int width;
  int height;
  DrawRegion region;
  int effect;
  int full;
  std::vector<int> batches;  // steps per RunEffectSteps call, one after the other
};

struct Result {
  std::vector<unsigned char> bytes;
  uint32_t generator;
};

std::vector<unsigned char> BytesOf(const CMyScreenImage& image) {
  const unsigned char* bits = image.Bits();
  return std::vector<unsigned char>(
      bits, bits + static_cast<size_t>(image.Stride()) * image.PictureHeight());
}

// `padding`: words beyond the picture in each surface row.
Result Melt(const StepRun& run, int surfaces, bool batched, int padding = 0) {
  platform::offscreen::Reset(run.width, run.height);
  platform::offscreen::SetPresentSurfacesOffered(surfaces);
  platform::offscreen::SetSurfacePitchPadding(padding);
  CMyScreenImage image;
  image.Capture();
  effects::ResetRand();
  Settings settings;
  settings.numEffect = run.effect;
  settings.isFull = run.full;
  for (int count : run.batches) {
    if (batched) {
      RunEffectSteps(image, run.region, settings, count);
    } else {
      for (int i = 0; i < count; ++i) EffectStep(image, run.region, settings);
    }
    // Between batches, as between frames: with two surfaces the next batch
    // goes to the other one.
    image.Present();
  }
  return Result{BytesOf(image), effects::RandState()};
}

std::string Describe(const StepRun& run, int surfaces) {
  std::string batches;
  for (int count : run.batches) batches += std::to_string(count) + " ";
  return std::to_string(run.width) + "x" + std::to_string(run.height) + " region " +
         std::to_string(run.region.x0) + "," + std::to_string(run.region.y0) + " " +
         std::to_string(run.region.width) + "x" + std::to_string(run.region.height) + " effect " +
         std::to_string(run.effect) + " full " + std::to_string(run.full) + " batches " + batches +
         "surfaces " + std::to_string(surfaces);
}

TEST(EffectStepsTest, EqualsAsManySingleStepsWhereverThePictureLives) {
  const std::vector<StepRun> runs = {
      // The whole screen as the frame loop reduces it: edges in every batch.
      {37, 23, {0, 0, 36, 22, false}, 0, 0, {3000, 1, 17, 16, 15, 2999}},
      {37, 23, {0, 0, 36, 22, false}, 4, 1, {2500, 2500}},
      {64, 48, {0, 0, 63, 47, false}, 7, 1, {9000}},
      {64, 48, {0, 0, 63, 47, false}, 5, 0, {0, 9000, 0}},
      // A preview's rectangle, well inside.
      {64, 48, {9, 7, 30, 20, true}, 6, 1, {4000, 4000}},
      // Regions partly or wholly outside the picture, and the far ends of
      // the coordinates.
      {32, 32, {-10, -10, 60, 60, false}, 1, 1, {5000}},
      {32, 32, {20, 20, 40, 40, false}, 2, 0, {5000}},
      {32, 32, {100, 100, 50, 50, false}, 3, 1, {500}},
      {16, 16, {INT32_MAX - 2, INT32_MAX - 2, 2, 2, false}, 0, 1, {50}},
      {16, 16, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, false}, 0, 1, {500}},
      // Regions wider than the generator's range and one pixel wide.
      {40, 30, {0, 0, 70000, 29, false}, 0, 0, {2000}},
      {40, 30, {5, 5, 1, 1, false}, 3, 1, {300}},
      // Pictures too small for any step to lie inside.
      {1, 1, {0, 0, 1, 1, false}, 0, 1, {200}},
      {2, 2, {0, 0, 1, 1, false}, 5, 1, {200}},
      {3, 3, {0, 0, 2, 2, false}, 7, 0, {200}},
      {64, 2, {0, 0, 63, 1, false}, 4, 1, {800}},
      // Steps that only draw their numbers, or none at all.
      {20, 20, {0, 0, 19, 19, false}, -1, 0, {300}},
      {20, 20, {0, 0, 19, 19, false}, 8, 1, {300}},
      {20, 20, {0, 0, 0, 19, false}, 0, 0, {300}},
      {20, 20, {0, 0, 19, -3, false}, 0, 0, {300}},
      {20, 20, {0, 0, 19, 19, false}, 0, 0, {-5}},
  };
  for (const StepRun& run : runs) {
    const Result expected = Melt(run, 0, false);
    for (int surfaces = 0; surfaces <= 2; ++surfaces) {
      // Surface rows as wide as the picture, and wider (a screen grown since).
      for (int padding : {0, 13}) {
        if (surfaces == 0 && padding != 0) continue;
        SCOPED_TRACE(Describe(run, surfaces) + ", rows " + std::to_string(padding) +
                     " words wider");
        const Result batched = Melt(run, surfaces, true, padding);
        EXPECT_EQ(batched.generator, expected.generator);
        EXPECT_EQ(batched.bytes, expected.bytes);
        // The single step itself, where the picture lives in surfaces.
        if (surfaces > 0) {
          EXPECT_EQ(Melt(run, surfaces, false, padding).bytes, expected.bytes);
        }
      }
    }
  }
}

}  // namespace
