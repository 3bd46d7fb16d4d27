// The name that starts each line the platform writes on stderr: the saver's
// own unless the program in this process says otherwise (the hack does), so
// that a log shows whose line it is.
#pragma once

namespace platform {

// `name` must live as long as the process (a literal).
void SetProgramName(const char* name);
const char* ProgramName();

}  // namespace platform
