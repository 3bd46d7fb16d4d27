// Folders as the Linux file services and the registry store use them: the
// user's home, a path's folder, and making a folder with those above it.
#pragma once

#include <string>

namespace platform {

// HOME when it is set and not empty, else the user's entry in the password
// database, else /tmp.
std::string HomeDirectory();

// The folder that holds `path`: "." for a bare name, "/" for a name at the root.
std::string FolderOf(const std::string& path);

// Makes `folder` and every missing folder above it, private to the user.
// False on failure, with errno telling why and the folder that could not be
// made in `failedFolder` (unless null).
bool MakeFolders(const std::string& folder, std::string* failedFolder = nullptr);

}  // namespace platform
