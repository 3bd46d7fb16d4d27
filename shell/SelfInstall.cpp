#include "shell/SelfInstall.h"

#include <cstring>

#include "platform/Win32.h"

namespace {

constexpr char kSaverFile[] = "\\vitrascope.scr";

// Puts the file's name after the directory that a Get...DirectoryA call
// left in `path` (its answer is `length`); false when the call failed or
// the two do not fit into the buffer together.
bool AppendSaverFile(char (&path)[MAX_PATH], unsigned long length) {
  if (length == 0 || length >= MAX_PATH) return false;
  if (length + sizeof kSaverFile > MAX_PATH) return false;
  std::memcpy(path + length, kSaverFile, sizeof kSaverFile);
  return true;
}

// The running program's own file: whatever else lies in the current
// directory under the saver's name is never installed.
bool GetOwnFile(char (&path)[MAX_PATH]) {
  const unsigned long length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // MAX_PATH: the name was cut to fit, so it is not the program's.
  return length != 0 && length < MAX_PATH;
}

}  // namespace

void CopySaverIntoSystemDirectory() {
  char target[MAX_PATH] = "";
  if (!AppendSaverFile(target, GetSystemDirectoryA(target, MAX_PATH))) return;
  char source[MAX_PATH] = "";
  if (!GetOwnFile(source)) return;
  // Whether it worked does not matter (no rights to the system directory,
  // or the program runs from there): the saver runs the same either way.
  CopyFileA(source, target, FALSE);
}
