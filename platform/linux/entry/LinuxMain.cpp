// The program's entry on Linux: what the Windows runtime does before
// WinMain, done by hand.
#include <csignal>
#include <string>

#include "platform/Win32.h"
#include "platform/linux/ProcessArguments.h"

namespace {

// The instance handle only has to be distinct and constant.
char g_instanceTag;

// The text after the program's name: the arguments joined by single blanks,
// so that blanks inside an argument (and at the end) stay as given.
std::string CommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  // A file that may not grow (ulimit -f) must fail the write that meets the
  // limit, as a full disk does, not end the saver.
  std::signal(SIGXFSZ, SIG_IGN);
  platform::SetProcessArguments(argc, argv);
  std::string commandLine = CommandLineOf(argc, argv);
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(&g_instanceTag);
  return WinMain(instance, nullptr, commandLine.data(), SW_SHOW);
}
