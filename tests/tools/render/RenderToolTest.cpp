// vitrascope-render as users run it: the real binary on real files. Its
// output must equal the saver's own frame loop run in this process, and bad
// input must end in one line on stderr, never a crash or a partial file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "effects/DrawRegion.h"
#include "effects/EffectStep.h"
#include "effects/PreviewThumbnail.h"
#include "effects/Random.h"
#include "effects/ScreenImage.h"
#include "platform/offscreen/Offscreen.h"
#include "settings/Settings.h"
#include "tools/render/ImageFile.h"
#include "tools/render/RenderOptions.h"

#ifndef VITRASCOPE_RENDER_BINARY
#error "VITRASCOPE_RENDER_BINARY must name the tool to run"
#endif

namespace {

namespace fs = std::filesystem;
using render::Picture;

// Runs the command-line tool through a shell in a fresh folder and compares the picture it writes,
// or the message it prints, with what is expected. Expected pixels come from MeltInProcess, which
// replays the effect steps on the offscreen screen inside the test process, so both sides must
// start from the same picture and the same random state. A test writes its inputs into the folder,
// calls RunTool, then looks at the exit code, the captured streams and the files left behind. The
// last test starts the tool directly instead, because it has to kill it in the middle of a write.
struct ToolResult {
  int exitCode = -1;
  std::string err;
  std::string out;
};

// Makes one shell word of any text. A quote inside closes the string, is escaped and opens it
// again, so it's becomes 'it'\''s'. Empty text becomes '', which is how the empty value of
// --frames still reaches the tool as an argument.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// An absent file reads as an empty string, with no error.
std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// An odd size, so rows carry padding and the region is not square.
Picture TestPicture(int width = 37, int height = 23) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  // Row by row, so that pixel (x, y) sits at y * width + x, the index the preview test uses.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      picture.pixels.push_back(platform::offscreen::PatternPixel(x, y));
  }
  return picture;
}

// The defaults stand for a run without options: the test of the tool's defaults compares against a
// plain Melt{}, so they must change together with the tool's. Setting preview does not change
// frames; the caller has to do that.
struct Melt {
  int effect = 0;
  bool full = false;
  int cycles = 5000;
  int frames = 100;
  std::optional<render::PreviewRect> preview;
};

// The saver's frame loop, in this process, on the same picture.
Picture MeltInProcess(const Picture& input, const Melt& run) {
  // The offscreen screen is shared by the whole process, so each call resets and refills it and
  // owes nothing to the call before.
  platform::offscreen::Reset(input.width, input.height);
  platform::offscreen::Screen screen;
  screen.width = input.width;
  screen.height = input.height;
  screen.pixels = input.pixels;
  platform::offscreen::SetScreen(screen);
  // A freshly started tool begins its random sequence anew; without this, a second call in one
  // test would carry on from the first and stop matching.
  effects::ResetRand();
  DrawRegion region{0, 0, input.width, input.height, false};
  if (run.preview) {
    const render::PreviewRect& r = *run.preview;
    // Painted before the capture, so that the image which melts already holds the thumbnail.
    DrawPreviewThumbnail(r.x, r.y, r.width, r.height);
    region = DrawRegion{r.x, r.y, r.width, r.height, true};
  }
  CMyScreenImage image;
  image.Capture();
  // The steps get a region one less each way than what was painted or captured: 37 by 23 becomes
  // 36 by 22, a 17 by 11 preview 16 by 10.
  region.width -= 1;
  region.height -= 1;
  Settings settings;
  settings.numEffect = run.effect;
  settings.isFull = run.full ? 1 : 0;
  for (int frame = 0; frame < run.frames; ++frame) {
    // The image reaches the screen once a frame, after all its steps. With no frames the screen is
    // returned as it was set up.
    for (int step = 0; step < run.cycles; ++step) EffectStep(image, region, settings);
    image.Present();
  }
  // The pixels are copied into the result, so it outlives the next call's reset.
  const platform::offscreen::Screen& after = platform::offscreen::GetScreen();
  return Picture{after.width, after.height, after.pixels};
}

// Gives each test its own folder, which is also the tool's working directory, so arguments can be
// bare file names.
class RenderToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Random, so that builds testing side by side do not share folders.
    dir_ = fs::temp_directory_path() /
           ("vitrascope-render-test-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(std::random_device{}()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Path(const std::string& name) const { return dir_ / name; }

  // ASSERT_TRUE leaves only this helper, not the calling test. ReadPicture returns a value, where
  // ASSERT_TRUE cannot be used, hence its EXPECT_TRUE.
  void WritePicture(const std::string& name, const Picture& picture) {
    std::string error;
    ASSERT_TRUE(render::WritePictureFile(Path(name).string(), picture, error)) << error;
  }

  Picture ReadPicture(const fs::path& path) {
    Picture picture;
    std::string error;
    EXPECT_TRUE(render::ReadPictureFile(path.string(), picture, error)) << path << ": " << error;
    return picture;
  }

  // The tool runs after a cd into the test folder, so a relative path in VITRASCOPE_RENDER_BINARY
  // would be looked up from there. The exit code comes back through a file, like the two streams.
  ToolResult RunTool(const std::vector<std::string>& args) {
    const fs::path err = dir_ / ".stderr", out = dir_ / ".stdout", code = dir_ / ".code";
    std::string command = "cd ";
    // Bounded: a tool that hangs fails the case instead of the whole run.
    command += Quoted(dir_.string()) + " && timeout 60 " + Quoted(VITRASCOPE_RENDER_BINARY);
    for (const std::string& arg : args) command += " " + Quoted(arg);
    // The semicolon makes echo run whether or not the tool succeeded; $? is then the status of the
    // whole cd and timeout chain.
    command += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + "; echo $? >" +
               Quoted(code.string());
    std::system(command.c_str());
    ToolResult result;
    // A tool stopped by timeout gives 124 and one that died of a signal a number above 128, so
    // neither passes for the 1 or 2 of a refusal.
    result.exitCode = std::atoi(ReadText(code).c_str());
    result.err = ReadText(err);
    result.out = ReadText(out);
    // Removed before returning, or Leftovers would count them as left by the tool.
    fs::remove(err);
    fs::remove(out);
    fs::remove(code);
    return result;
  }

  // Entries of the test folder other than the given inputs.
  std::vector<std::string> Leftovers(const std::vector<std::string>& inputs) const {
    std::vector<std::string> names;
    // Does not descend, so a folder counts as one entry. Names with a leading dot are listed too,
    // which the search for temporaries needs.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(inputs.begin(), inputs.end(), name) == inputs.end()) names.push_back(name);
    }
    return names;
  }

  fs::path dir_;
};

TEST_F(RenderToolTest, EveryEffectMeltsAsTheSaverLoopDoes) {
  const Picture input = TestPicture();
  WritePicture("in.ppm", input);
  for (int effect = 0; effect < 8; ++effect) {
    for (bool full : {false, true}) {
      SCOPED_TRACE("effect " + std::to_string(effect) + (full ? " full" : " plus"));
      std::vector<std::string> args = {
          "--effect", std::to_string(effect), "--cycles", "150", "--frames", "4", "in.ppm",
          "out.ppm"};
      if (full) args.insert(args.begin(), "--full");
      const ToolResult result = RunTool(args);
      // Stops here on failure, since out.ppm may still be the one from the run before.
      ASSERT_EQ(result.exitCode, 0) << result.err;
      EXPECT_EQ(result.err, "");
      const Picture output = ReadPicture(Path("out.ppm"));
      Melt run;
      run.effect = effect;
      run.full = full;
      run.cycles = 150;
      run.frames = 4;
      const Picture expected = MeltInProcess(input, run);
      EXPECT_EQ(output.width, 37);
      EXPECT_EQ(output.height, 23);
      EXPECT_EQ(output.pixels, expected.pixels);
      // Without this, a tool and a loop that both did nothing would agree and pass.
      EXPECT_NE(output.pixels, input.pixels);
    }
  }
}

TEST_F(RenderToolTest, DefaultsAreFiveThousandStepsAndAHundredFramesOfMedium) {
  const Picture input = TestPicture(19, 11);
  WritePicture("in.png", input);
  const ToolResult result = RunTool({"in.png", "out.png"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadPicture(Path("out.png")).pixels, MeltInProcess(input, Melt{}).pixels);
}

// The saver's setting runs any non-negative 32-bit count; so does the tool.
TEST_F(RenderToolTest, TakesTheLargestCountOfStepsTheSaverTakes) {
  // With no frames the count is parsed but no step is run, so the output equals the input. One
  // more, 2147483648, is among the refused values further down.
  const Picture input = TestPicture(7, 5);
  WritePicture("in.ppm", input);
  const ToolResult result =
      RunTool({"--cycles", "2147483647", "--frames", "0", "in.ppm", "out.ppm"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadPicture(Path("out.ppm")).pixels, input.pixels);
}

TEST_F(RenderToolTest, PreviewPaintsTheThumbnailAndMeltsFiftyFramesThere) {
  const Picture input = TestPicture();
  WritePicture("in.ppm", input);
  const ToolResult result =
      RunTool({"--preview", "5,3,17,11", "--effect", "2", "--cycles", "40", "in.ppm", "out.png"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  Melt run;
  run.effect = 2;
  run.cycles = 40;
  // The tool is given no --frames here; 50 has to be set because Melt starts at 100.
  run.frames = 50;
  run.preview = render::PreviewRect{5, 3, 17, 11};
  const Picture output = ReadPicture(Path("out.png"));
  EXPECT_EQ(output.pixels, MeltInProcess(input, run).pixels);
  // Nothing moved outside the thumbnail (with its one extra column and row)
  // and the steps' one-pixel reach around the rectangle.
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 37; ++x) {
      // The thumbnail's columns 5 to 21 and the extra one end at 22, its rows 3 to 13 and the
      // extra one at 14. The reach adds column 4 and row 2.
      if (x >= 4 && x <= 22 && y >= 2 && y <= 14) continue;
      ASSERT_EQ(output.pixels[y * 37 + x], input.pixels[y * 37 + x]) << x << "," << y;
    }
  }
}

TEST_F(RenderToolTest, SaveEveryWritesNumberedFrames) {
  const Picture input = TestPicture(15, 9);
  WritePicture("in.ppm", input);
  const ToolResult result = RunTool(
      {"--cycles", "30", "--frames", "5", "--save-every", "2", "frames", "in.ppm", "out.ppm"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> saved;
  for (const auto& entry : fs::directory_iterator(Path("frames"))) {
    saved.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order.
  std::sort(saved.begin(), saved.end());
  EXPECT_EQ(saved, (std::vector<std::string>{"frame-00002.png", "frame-00004.png"}));
  Melt run;
  run.cycles = 30;
  // Each replay starts from the input, so four frames give the saved frame 4 and, below, five give
  // the final picture. Frame 5 is no multiple of 2 and goes only to out.ppm.
  run.frames = 4;
  EXPECT_EQ(ReadPicture(Path("frames") / "frame-00004.png").pixels,
            MeltInProcess(input, run).pixels);
  run.frames = 5;
  EXPECT_EQ(ReadPicture(Path("out.ppm")).pixels, MeltInProcess(input, run).pixels);
}

TEST_F(RenderToolTest, HelpGoesToStdout) {
  const ToolResult result = RunTool({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("usage: vitrascope-render"), std::string::npos);
  EXPECT_EQ(result.err, "");
}

TEST_F(RenderToolTest, BadInputEndsWithOneLineAndNoOutput) {
  WritePicture("in.ppm", TestPicture(8, 6));
  WritePicture("in.png", TestPicture(8, 6));
  std::ofstream(Path("text.png")) << "plain text";
  std::ofstream(Path("text.ppm")) << "plain text";
  const std::string png = ReadText(Path("in.png"));
  // The first half keeps the PNG signature, so the file is recognised and then found too short.
  std::ofstream(Path("cut.png"), std::ios::binary) << png.substr(0, png.size() / 2);
  // 8 by 6 pixels need 144 bytes; 50 follow the header.
  std::ofstream(Path("cut.ppm"), std::ios::binary) << "P6 8 6 255\n" << std::string(50, 'x');
  // This file is also far shorter than the 98310 bytes its header asks for, yet the size must be
  // the reason given.
  std::ofstream(Path("huge.ppm"), std::ios::binary) << "P6 16385 2 255\n" << std::string(60, 'x');
  std::ofstream(Path("in.bmp")) << "BM";
  fs::create_directory(Path("folder.png"));
  // Whatever is not named here counts as left by the tool, so a new input file must be added to
  // this list.
  const std::vector<std::string> inputs = {"in.ppm",   "in.png",  "text.png",
                                           "text.ppm", "cut.png", "cut.ppm",
                                           "huge.ppm", "in.bmp",  "folder.png"};

  // The reason need only occur somewhere in the message.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"absent.ppm", "out.ppm"}, "No such file"},
      {{"folder.png", "out.ppm"}, "folder"},
      {{"text.png", "out.ppm"}, "not a PNG file"},
      {{"text.ppm", "out.ppm"}, "not a binary PPM"},
      {{"cut.png", "out.ppm"}, "truncated"},
      {{"cut.ppm", "out.ppm"}, "truncated"},
      {{"huge.ppm", "out.ppm"}, "too large"},
      {{"in.bmp", "out.ppm"}, "unknown picture format"},
      {{"in.ppm", "out.jpg"}, "unknown picture format"},
      {{"in.ppm", "no-such-dir/out.ppm"}, "out.ppm"},
      {{"in.ppm", "folder.png"}, "folder.png"},
      {{"--effect", "8", "in.ppm", "out.ppm"}, "--effect wants a whole number in 0...7"},
      {{"--effect", "-1", "in.ppm", "out.ppm"}, "--effect"},
      {{"--effect", "two", "in.ppm", "out.ppm"}, "--effect"},
      {{"--effect", "3x", "in.ppm", "out.ppm"}, "--effect"},
      {{"--cycles", "-5", "in.ppm", "out.ppm"}, "--cycles"},
      {{"--cycles", "99999999999", "in.ppm", "out.ppm"}, "--cycles"},
      {{"--cycles", "2147483648", "in.ppm", "out.ppm"},
       "--cycles wants a whole number in 0...2147483647"},
      {{"--frames", "1e3", "in.ppm", "out.ppm"}, "--frames"},
      {{"--frames", "", "in.ppm", "out.ppm"}, "--frames"},
      {{"--preview", "1,2,3", "in.ppm", "out.ppm"}, "--preview"},
      {{"--preview", "1,2,3,4,5", "in.ppm", "out.ppm"}, "--preview"},
      {{"--preview", "0,0,0,4", "in.ppm", "out.ppm"}, "--preview"},
      {{"--preview", "0,,4,4", "in.ppm", "out.ppm"}, "--preview"},
      {{"--save-every", "0", "frames", "in.ppm", "out.ppm"}, "--save-every"},
      {{"--save-every", "2", "in.ppm", "out.ppm"}, "expected INPUT and OUTPUT"},
      {{"--save-every", "1", "in.ppm/frames", "in.ppm", "out.ppm"}, "frames"},
      {{"--bogus", "in.ppm", "out.ppm"}, "unknown option --bogus"},
      {{"in.ppm"}, "expected INPUT and OUTPUT"},
      {{"in.ppm", "out.ppm", "extra.ppm"}, "expected INPUT and OUTPUT"},
      {{"in.ppm", "out.ppm", "--effect"}, "--effect needs a value"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    SCOPED_TRACE(shown);
    const ToolResult result = RunTool(c.args);
    EXPECT_TRUE(result.exitCode == 1 || result.exitCode == 2) << "exit " << result.exitCode;
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(result.err.rfind("vitrascope-render: ", 0), 0u) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    // Checked after every case, as all share one folder. It also catches a frames folder made by a
    // refused run.
    EXPECT_EQ(Leftovers(inputs), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_directory(Path("folder.png")));
  }
}

// Inputs that are no picture file, or whose first bytes already say they
// hold no picture within the limits: refused at once, whatever follows
// (a FIFO never ends, a device or a sparse file gives a gigabyte of zeros).
TEST_F(RenderToolTest, InputIsJudgedBeforeItIsRead) {
  // Nobody writes to this one, so a plain blocking open for reading would wait until the timeout.
  ASSERT_EQ(mkfifo(Path("quiet.ppm").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(Path("fed.ppm").c_str(), 0600), 0);
  // The reason expected below is a device, so the link has to be followed before the kind of file
  // is judged.
  fs::create_symlink("/dev/zero", Path("zero.ppm"));
  fs::create_directory(Path("folder.ppm"));
  const auto sparse = [&](const char* name, const std::string& head) {
    std::ofstream(Path(name), std::ios::binary) << head;
    // 1140850688 bytes, more than the 805306368 that 16384 by 16384 pixels of three bytes take, so
    // the PPM cannot be refused as truncated.
    fs::resize_file(Path(name), (uintmax_t{1} << 30) + (uintmax_t{1} << 26));
  };
  sparse("huge.ppm", "P6 16384 16384 255\n");
  // The length is given because the text holds zero bytes: 8 of signature, 4 of chunk length, 4 of
  // IHDR, then width and height, each 0x4000 or 16384, make 24.
  sparse("huge.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x40\0\0\0\x40\0", 24));
  // A writer that never stops: it ends with a broken pipe once the reader
  // has gone, and the test opens the FIFO itself in case the tool never did.
  std::thread writer([&] { std::system(("timeout 60 yes >" + Quoted(Path("fed.ppm"))).c_str()); });
  const struct {
    const char* input;
    const char* reason;
  } cases[] = {
      {"quiet.ppm", "is a FIFO"},        {"fed.ppm", "is a FIFO"},
      {"zero.ppm", "is a device"},       {"folder.ppm", "is a folder"},
      {"huge.ppm", "picture too large"}, {"huge.png", "picture too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ToolResult result = RunTool({c.input, "out.ppm"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(fs::exists(Path("out.ppm")));
  }
  ::close(::open(Path("fed.ppm").c_str(), O_RDONLY | O_NONBLOCK));
  // The shell opens the FIFO before it starts timeout, so the 60 seconds do not bound that wait;
  // had no reader ever come, this would not return.
  writer.join();
}

// A write killed half-way leaves its temporary file; the next write into
// that folder removes it, and leaves alone one that a live write holds.
TEST_F(RenderToolTest, TemporaryOfAKilledWriteGoesWithTheNextWrite) {
  // 4096 x 4096: a write long enough to be caught in the middle.
  WritePicture("big.ppm",
               Picture{4096, 4096, std::vector<uint32_t>(size_t{4096} * 4096, 0x336699)});
  WritePicture("in.ppm", TestPicture(8, 6));
  // out.ppm is left out because a write that finished in time leaves it rightly.
  const auto temporaries = [&] { return Leftovers({"big.ppm", "in.ppm", "out.ppm"}); };
  bool caught = false;
  // Whether the kill lands inside the write is a matter of timing, hence several tries.
  for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
    // Forked here because RunTool returns only after the tool has ended, and the kill needs the
    // tool's own process id.
    const pid_t tool = fork();
    ASSERT_GE(tool, 0);
    // The child must not return into the test program: if the exec fails it leaves at once with
    // 127. With --cycles 0 no step is computed.
    if (tool == 0) {
      ::chdir(dir_.c_str());
      ::execl(VITRASCOPE_RENDER_BINARY, VITRASCOPE_RENDER_BINARY, "--cycles", "0", "big.ppm",
              "out.ppm", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    // WNOHANG gives 0 while the tool still runs, so the loop ends by itself when the write
    // finished uncaught.
    while (::waitpid(tool, &status, WNOHANG) == 0) {
      if (!temporaries().empty()) {
        ::kill(tool, SIGKILL);
        ::waitpid(tool, &status, 0);
        // The write may have finished between the look and the kill, so it counts only if the
        // signal ended the tool and the temporary is still there.
        caught = WIFSIGNALED(status) && !temporaries().empty();
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    fs::remove(Path("out.ppm"));
  }
  ASSERT_TRUE(caught) << "no write was caught before it ended";
  const std::vector<std::string> stale = temporaries();

  // One a live write holds: named and locked as the writer keeps its own.
  const fs::path held = Path(".vitrascope-copy.live00");
  std::ofstream(held) << "in use";
  // The lock lasts while this descriptor is open, so it is closed only after the check. O_CLOEXEC
  // keeps it from being passed to the shell and the tool.
  const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  const ToolResult result = RunTool({"--cycles", "0", "in.ppm", "out.ppm"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // Only the locked file may remain: the killed write's is gone, and this run has left none of its
  // own.
  EXPECT_EQ(temporaries(), std::vector<std::string>{held.filename().string()})
      << "left by the killed write: " << stale.front();
  ::close(holder);
}

}  // namespace
