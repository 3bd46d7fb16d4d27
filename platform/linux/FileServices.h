// The Linux file services' own settings (GetSystemDirectoryA and friends are
// declared with the rest of the Win32 subset).
#pragma once

namespace platform {

// Names the system directory in place of $XDG_DATA_HOME/vitrascope; tests
// point it at a folder of their own.
inline constexpr char kSystemDirectoryVariable[] = "VITRASCOPE_SYSTEM_DIR";

}  // namespace platform
