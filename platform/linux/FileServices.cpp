// The system and current directories and the file copy. Directories are
// handed out with '/' between their parts; a path given to CopyFileA may use
// '\' as well, which stands for '/'. A directory whose own name holds a '\'
// could not be told apart from that, so it is not handed out at all.
//
// The module file is the running program's (/proc/self/exe), or the file
// VITRASCOPE_MODULE_FILE names.
//
// The system directory is where the saver is installed for the user:
// VITRASCOPE_SYSTEM_DIR if set, else $XDG_DATA_HOME/vitrascope (an absolute
// XDG_DATA_HOME only), else ~/.local/share/vitrascope. It is created, with
// the missing folders above it, when asked for.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Win32.h"
#include "platform/linux/FileCopy.h"
#include "platform/linux/FileServices.h"
#include "platform/linux/Folders.h"

namespace {

std::string SystemDirectory() {
  if (const char* chosen = std::getenv(platform::kSystemDirectoryVariable);
      chosen != nullptr && *chosen != '\0') {
    return chosen;
  }
  const char* data = std::getenv("XDG_DATA_HOME");
  const std::string base = data != nullptr && data[0] == '/'
                               ? std::string(data)
                               : platform::HomeDirectory() + "/.local/share";
  return base + "/vitrascope";
}

std::string ModuleFile() {
  if (const char* chosen = std::getenv(platform::kModuleFileVariable);
      chosen != nullptr && *chosen != '\0') {
    return chosen;
  }
  std::error_code failed;
  const std::filesystem::path own = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string() : own.string();
}

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Win32's answer: the length without the terminating zero when the text
// fits, else the size the buffer would need, zero included (the buffer is
// then left alone); 0 when there is no text to give.
DWORD HandOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (text.empty() || text.find('\\') != std::string::npos) return 0;
  if (buffer == nullptr || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

std::string NativePath(LPCSTR path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

}  // namespace

UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size) {
  const std::string directory = WithoutTrailingSlashes(SystemDirectory());
  platform::MakeFolders(directory);
  return HandOut(directory, buffer, size);
}

DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  // getcwd allocates as much as the path needs, however long it is.
  std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
  if (current == nullptr) return 0;
  return HandOut(current.get(), buffer, size);
}

// As Win32 answers: a name too long for the buffer is cut to fit, zero
// included, and the answer is then the buffer's size.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module != nullptr || buffer == nullptr || size == 0) return 0;
  const std::string file = ModuleFile();
  if (file.empty() || file.find('\\') != std::string::npos) return 0;
  if (file.size() + 1 > size) {
    std::memcpy(buffer, file.data(), size - 1);
    buffer[size - 1] = '\0';
    return size;
  }
  std::memcpy(buffer, file.c_str(), file.size() + 1);
  return static_cast<DWORD>(file.size());
}

BOOL WINAPI CopyFileA(LPCSTR existingFile, LPCSTR newFile, BOOL failIfExists) {
  if (existingFile == nullptr || newFile == nullptr) return FALSE;
  return platform::CopyFileAtomically(NativePath(existingFile), NativePath(newFile),
                                      failIfExists != FALSE)
             ? TRUE
             : FALSE;
}
