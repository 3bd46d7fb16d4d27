// Writes the Windows resource script of the program's resources from the
// tables every build shares (resources/StringTable.cpp,
// resources/DialogTemplate.cpp, resources/VersionInfo.cpp), so that the .scr
// carries exactly the strings and the dialog the Linux build shows, with the
// manifest and the version resource beside them.
#pragma once

#include <ostream>
#include <string>

#include "tools/rcgen/VersionBlock.h"

// The files the script names; the resource compiler reads them.
struct ResourceFiles {
  std::string manifest;  // the application manifest, written beside the script
  std::string large;     // icon 107
  std::string small;     // icon 108
};

void WriteResourceScript(std::ostream& out, const ResourceFiles& files, const FileVersion& version);
