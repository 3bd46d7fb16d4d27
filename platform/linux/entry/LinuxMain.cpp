// The process entry on Linux: hands WinMain the command line as the system
// would, the program's arguments joined by single blanks.
#include <string>

#include "platform/Win32.h"
#include "platform/linux/ProcessArguments.h"

int main(int argc, char** argv) {
  platform::SetProcessArguments(argc, argv);
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  static char instanceTag;
  return WinMain(reinterpret_cast<HINSTANCE>(&instanceTag), nullptr, commandLine.data(), SW_SHOW);
}
