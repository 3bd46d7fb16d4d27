// vitrascope-render: melts a picture file offline, exactly as the
// full-screen saver (or its preview) would melt a desktop of that picture.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "tools/render/ImageFile.h"
#include "tools/render/MeltRun.h"
#include "tools/render/RenderOptions.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Hands the exit code back, so a caller can report and leave in one statement.
int Fail(const std::string& message, int code = kExitFailure) {
  std::fprintf(stderr, "vitrascope-render: %s\n", message.c_str());
  return code;
}

// Zero padding makes the order by name the order in time up to frame 99999: frame 7 is
// frame-00007.png. Larger numbers grow wider and still fit the buffer.
std::string FramePath(const std::string& dir, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05d.png", frame);
  return (std::filesystem::path(dir) / name).string();
}

bool PrepareFrameDir(const std::string& dir, std::string& error) {
  std::error_code code;
  std::filesystem::create_directories(dir, code);
  // A folder that already exists is no error to create_directories. The second test reuses code,
  // so the message below tells a system error from a path that is something else.
  if (code || !std::filesystem::is_directory(dir, code)) {
    error = "cannot use " + dir +
            " for frames: " + (code ? code.message() : std::string("not a folder"));
    return false;
  }
  return true;
}

// Checked before the melt, so that a long run does not end in a write that
// could never succeed.
bool OutputFolderExists(const std::string& output) {
  std::filesystem::path folder = std::filesystem::path(output).parent_path();
  // A bare "out.png" has no parent path and means the current folder.
  if (folder.empty()) folder = ".";
  std::error_code code;
  return std::filesystem::is_directory(folder, code);
}

int Render(const render::RenderOptions& options) {
  render::PictureFormat format;
  // Only the ending's validity matters here; WritePictureFile works out the format again.
  if (!render::FormatFromPath(options.output, format)) {
    return Fail(options.output + ": unknown picture format (use a .png or .ppm file)");
  }
  if (!OutputFolderExists(options.output)) {
    return Fail("cannot write " + options.output + ": no such folder");
  }
  render::Picture input;
  std::string error;
  if (!render::ReadPictureFile(options.input, input, error)) {
    return Fail(options.input + ": " + error);
  }
  // Comes after the input is read, so that an unreadable picture leaves no new folder behind.
  if (options.saveEvery > 0 && !PrepareFrameDir(options.saveDir, error)) return Fail(error);

  render::FrameSink saveFrames;
  // Without saving, the sink stays empty and RunMelt skips copying the screen for each frame.
  if (options.saveEvery > 0) {
    saveFrames = [&options](int frame, const render::Picture& screen, std::string& why) {
      // Frames count from 1, so with saveEvery 10 the first one saved is frame 10. The test for
      // above 0 keeps this division from being by zero.
      if (frame % options.saveEvery != 0) return true;
      const std::string path = FramePath(options.saveDir, frame);
      if (render::WritePictureFile(path, screen, why)) return true;
      // The reason reaches Render through RunMelt's error, and returning false ends the melt
      // there. Frames saved earlier stay.
      why = "cannot write " + path + ": " + why;
      return false;
    };
  }
  render::Picture output;
  if (!render::RunMelt(input, options, saveFrames, output, error)) return Fail(error);
  if (!render::WritePictureFile(options.output, output, error)) {
    return Fail("cannot write " + options.output + ": " + error);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // The program's own name is left out, so the parser sees only arguments.
    std::vector<std::string> args(argv + 1, argv + argc);
    render::RenderOptions options;
    std::string error;
    switch (render::ParseRenderOptions(args, options, error)) {
      case render::ParseOutcome::kHelp:
        std::fputs(render::RenderUsage(), stdout);
        return 0;
      case render::ParseOutcome::kError:
        return Fail(error, kExitUsage);
      case render::ParseOutcome::kRun:
        break;
    }
    return Render(options);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise give the library's own
    // wording.
    return Fail("out of memory");
  } catch (const std::exception& failure) {
    return Fail(failure.what());
  }
}
