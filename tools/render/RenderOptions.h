// The render tool's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace render {

struct PreviewRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct RenderOptions {
  int effect = 0;
  int cycles = 5000;
  bool full = false;
  std::optional<int> frames;  // default: 100, or 50 with a preview
  std::optional<PreviewRect> preview;
  int saveEvery = 0;  // 0: no frames saved
  std::string saveDir;
  std::string input;
  std::string output;

  // The preview run has 50 frames, as the saver's preview does.
  int FrameCount() const { return frames ? *frames : (preview ? 50 : 100); }
};

enum class ParseOutcome { kRun, kHelp, kError };

// `args` without the program name. On kError, `error` holds one line.
ParseOutcome ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                                std::string& error);

const char* RenderUsage();

}  // namespace render
