// Writes the Windows resource script of the program's resources from the
// tables every build shares (resources/StringTable.cpp,
// resources/DialogTemplate.cpp), so that the .scr carries exactly the
// strings and the dialog the Linux build shows.
#pragma once

#include <ostream>
#include <string>

struct IconFiles {
  std::string large;  // icon 107
  std::string small;  // icon 108
};

void WriteResourceScript(std::ostream& out, const IconFiles& icons);

// `text` as a quoted resource-script string.
std::string QuoteResourceText(const char* text);
