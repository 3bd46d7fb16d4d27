/*
 * Turns the argument list into a filled RenderOptions, or into a help or error outcome. Run walks
 * the arguments once, sending options to Option and collecting the rest as file names, and
 * requires exactly two of those at the end. Option, Value and Run share the index at_, so an
 * option that takes values also moves the walk past them. Failures go through Fail, which stores
 * the message that the caller reads on kError. Options are written as they are met, so the struct
 * may be partly changed when the outcome is not kRun.
 */
#include "tools/render/RenderOptions.h"

#include <charconv>
#include <cstddef>
#include <limits>

namespace render {
namespace {

// The whole text must be a decimal integer in low ... high.
bool ParseInt(const std::string& text, int low, int high, int& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  int parsed = 0;
  const auto [end, code] = std::from_chars(first, last, parsed);
  // from_chars stops at the first character it can't use, so "12x" leaves end short of last and
  // fails. It also takes no leading space or plus sign, and reports a number too large for int
  // through code.
  if (code != std::errc() || end != last || text.empty()) return false;
  if (parsed < low || parsed > high) return false;
  // Written only after both checks, so a rejected text leaves the caller's value as it was.
  value = parsed;
  return true;
}

bool ParsePreview(const std::string& text, PreviewRect& rect) {
  int* fields[4] = {&rect.x, &rect.y, &rect.width, &rect.height};
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = text.find(',', start);
    const bool last = i == 3;
    // A comma must follow each of the first three fields and none may follow the fourth: "1,2,3"
    // fails at i = 2, and "1,2,3,4,5" at i = 3.
    if (last != (comma == std::string::npos)) return false;
    const std::string field = text.substr(start, last ? std::string::npos : comma - start);
    const bool position = i < 2;
    if (!ParseInt(field, position ? -16384 : 1, 16384, *fields[i])) return false;
    start = comma + 1;
  }
  return true;
}

class Parser {
 public:
  Parser(const std::vector<std::string>& args, RenderOptions& options, std::string& error)
      : args_(args), options_(options), error_(error) {}

  ParseOutcome Run() {
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (at_ = 0; at_ < args_.size(); ++at_) {
      const std::string& arg = args_[at_];
      // An empty argument or a lone "-" counts as a file name, as does everything after "--".
      if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        files.push_back(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "--help" || arg == "-h") {
        // Returns at once, so later arguments go unchecked, but a bad option before this one has
        // already ended in kError.
        return ParseOutcome::kHelp;
      } else if (!Option(arg)) {
        return ParseOutcome::kError;
      }
    }
    if (files.size() != 2) {
      Fail("expected INPUT and OUTPUT (see --help)");
      return ParseOutcome::kError;
    }
    options_.input = files[0];
    options_.output = files[1];
    return ParseOutcome::kRun;
  }

 private:
  bool Option(const std::string& name) {
    if (name == "--full") {
      options_.full = true;
      return true;
    }
    if (name == "--effect") return IntValue(name, 0, 7, options_.effect);
    // Any count the saver's setting holds that runs steps at all.
    if (name == "--cycles")
      return IntValue(name, 0, std::numeric_limits<int>::max(), options_.cycles);
    if (name == "--frames") {
      // Read into a plain int first, because assigning the optional marks the count as given:
      // "--frames 0" then stays 0 in FrameCount instead of becoming 50 or 100.
      int frames = 0;
      if (!IntValue(name, 0, 1000000, frames)) return false;
      options_.frames = frames;
      return true;
    }
    if (name == "--preview") {
      std::string text;
      PreviewRect rect;
      if (!Value(name, text)) return false;
      if (!ParsePreview(text, rect)) {
        return Fail("--preview wants X,Y,W,H with X and Y in -16384...16384, W and H in 1...16384");
      }
      options_.preview = rect;
      return true;
    }
    if (name == "--save-every") {
      // Takes two arguments in this order: for "--save-every 10 out", IntValue moves at_ to "10"
      // and the Value call below moves it to "out".
      if (!IntValue(name, 1, 1000000, options_.saveEvery)) return false;
      return Value(name, options_.saveDir);
    }
    return Fail("unknown option " + name);
  }

  bool Value(const std::string& name, std::string& value) {
    if (at_ + 1 >= args_.size()) return Fail(name + " needs a value");
    // The next argument is taken whatever it looks like, so a value may start with a minus sign,
    // as in "--preview -5,0,64,48".
    value = args_[++at_];
    return true;
  }

  bool IntValue(const std::string& name, int low, int high, int& value) {
    std::string text;
    if (!Value(name, text)) return false;
    if (!ParseInt(text, low, high, value)) {
      return Fail(name + " wants a whole number in " + std::to_string(low) + "..." +
                  std::to_string(high) + ", not \"" + text + "\"");
    }
    return true;
  }

  // The result is always false, so callers can record the message and report failure in one return
  // statement.
  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  const std::vector<std::string>& args_;
  RenderOptions& options_;
  std::string& error_;
  size_t at_ = 0;
};

}  // namespace

ParseOutcome ParseRenderOptions(const std::vector<std::string>& args, RenderOptions& options,
                                std::string& error) {
  Parser parser(args, options, error);
  return parser.Run();
}

const char* RenderUsage() {
  return "usage: vitrascope-render [--effect N] [--cycles N] [--full] [--frames N]\n"
         "                         [--preview X,Y,W,H] [--save-every K DIR] INPUT OUTPUT\n"
         "Melts INPUT as the full-screen saver melts a desktop of its size and writes\n"
         "the screen after the last frame to OUTPUT. Files are .png or .ppm (P6).\n"
         "  --effect N         effect kernel, 0...7 (default 0)\n"
         "  --cycles N         effect steps per frame, 0...2147483647 (default 5000)\n"
         "  --full             paint the whole 3 x 3 block instead of a plus sign\n"
         "  --frames N         frames to run, 0...1000000 (default 100, 50 with --preview)\n"
         "  --preview X,Y,W,H  paint the preview thumbnail into that rectangle first and\n"
         "                     melt only there, as the saver's preview does\n"
         "  --save-every K DIR also write every K-th frame as DIR/frame-NNNNN.png\n"
         "Pictures are limited to 16384 pixels a side and 67108864 pixels in all.\n";
}

}  // namespace render
