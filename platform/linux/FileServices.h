// The Linux file services' own settings (GetSystemDirectoryA and friends are
// declared with the rest of the Win32 subset).
#pragma once

namespace platform {

// Names the system directory in place of $XDG_DATA_HOME/vitrascope; tests
// point it at a folder of their own.
inline constexpr char kSystemDirectoryVariable[] = "VITRASCOPE_SYSTEM_DIR";

// Names the file that GetModuleFileNameA reports in place of the running
// program's own; tests point it at a saver of their own.
inline constexpr char kModuleFileVariable[] = "VITRASCOPE_MODULE_FILE";

}  // namespace platform
