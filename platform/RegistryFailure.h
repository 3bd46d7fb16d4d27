// What the user is told when the settings could not be written.
#pragma once

#include <string>

#include "platform/Win32.h"

namespace platform {

// Where the settings live and why the last registry call on the key
// `keyPath` failed with `status`: on Linux the store's file and the reason
// it gave; on Windows the key and the system's text for the code.
std::string RegistryFailureText(const char* keyPath, LSTATUS status);

}  // namespace platform
