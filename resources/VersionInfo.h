// What the Windows program's version resource says of it (the file's
// Properties show these).
#pragma once

struct VersionInfo {
  const char* fileDescription;
  const char* productName;
  const char* version;  // the project's version, "1.0" or "1.2.3"
  const char* originalFilename;
  const char* companyName;
  const char* legalCopyright;
};

extern const VersionInfo kVersionInfo;
