// The process's own argument vector, as the runtime split the command line.
#pragma once

namespace platform {

int ArgumentCount();
char** ArgumentVector();

}  // namespace platform
