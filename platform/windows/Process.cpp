// PLATFORM: Windows.
// The argument vector as the C runtime split the command line at start-up.
// DEPENDENCIES: the C runtime (msvcrt).
#include "platform/Process.h"

#include <cstdlib>

namespace platform {

int ArgumentCount() { return __argc; }

char** ArgumentVector() { return __argv; }

}  // namespace platform
