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

}  // namespace

void CopySaverIntoSystemDirectory() {
  char target[MAX_PATH] = "";
  if (!AppendSaverFile(target, GetSystemDirectoryA(target, MAX_PATH))) return;
  char source[MAX_PATH] = "";
  if (!AppendSaverFile(source, GetCurrentDirectoryA(MAX_PATH, source))) return;
  // Whether it worked does not matter: without a file here there is nothing
  // to install, and the saver runs the same either way.
  CopyFileA(source, target, FALSE);
}
