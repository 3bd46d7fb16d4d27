/*
 * Finds the user's home and a path's parent by plain string and environment lookups, and creates
 * directory chains from the top down.
 */
#include "platform/linux/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::string HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  const passwd* user = getpwuid(getuid());
  return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "/tmp";
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool MakeFolders(const std::string& folder, std::string* failedFolder) {
  // Searching from 1 skips a leading slash. "/a/b" makes "/a", then "/a/b": at the last part slash
  // is npos, so substr takes the whole string and the loop ends.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      if (failedFolder != nullptr) *failedFolder = prefix;
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

}  // namespace platform
