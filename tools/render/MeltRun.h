// The melt itself, on the offscreen backend: the picture becomes the
// screen, and the steps and frames follow the saver's own frame loop.
#pragma once

#include <functional>
#include <string>

#include "picture/Picture.h"
#include "tools/render/RenderOptions.h"

namespace render {

// Called after each presented frame (counted from 1) with the screen; false
// (with a reason in `error`) stops the run.
using FrameSink = std::function<bool(int frame, const Picture& screen, std::string& error)>;

// Runs the melt of `input` that `options` describe and leaves the screen
// after the last frame in `output`. The generator starts from its first
// number. `onFrame` may be empty.
bool RunMelt(const Picture& input, const RenderOptions& options, const FrameSink& onFrame,
             Picture& output, std::string& error);

}  // namespace render
