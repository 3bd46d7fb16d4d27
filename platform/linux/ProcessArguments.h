// The argument vector the Win32 subset hands the program (ArgumentCount,
// ArgumentVector in platform/Process.h), as the process's entry recorded it.
#pragma once

namespace platform {

// Recorded by main() for ArgumentCount/ArgumentVector; tests set their own.
void SetProcessArguments(int argc, char** argv);

}  // namespace platform
