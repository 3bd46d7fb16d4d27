// PLATFORM: Windows.
// The registry's failures in words: the system's message for the code.
// DEPENDENCIES: kernel32.
#include "platform/RegistryFailure.h"

namespace platform {

std::string RegistryFailureText(const char* keyPath, LSTATUS status) {
  char text[512] = "";
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(status), 0, text, sizeof text, nullptr);
  std::string why = length != 0 ? std::string(text, length) : "error " + std::to_string(status);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == ' ')) {
    why.pop_back();
  }
  return std::string("cannot write the registry key \"") + keyPath + "\": " + why;
}

}  // namespace platform
