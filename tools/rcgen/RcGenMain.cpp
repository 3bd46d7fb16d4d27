// vitrascope-rcgen SCRIPT MANIFEST LARGE_ICON SMALL_ICON: writes the resource
// script and the application manifest it names.
#include <fstream>
#include <iostream>

#include "resources/ApplicationManifest.h"
#include "resources/VersionInfo.h"
#include "tools/rcgen/ManifestXml.h"
#include "tools/rcgen/ResourceScript.h"

namespace {

// Closing comes first because it flushes the buffer: a full disk may show only then. A file that
// never opened fails here too, so main needs no check after opening.
bool Written(std::ofstream& out, const char* program, const char* path) {
  out.close();
  if (!out) std::cerr << program << ": cannot write " << path << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: " << argv[0]
              << " OUTPUT.rc OUTPUT.manifest LARGE_ICON.ico SMALL_ICON.ico\n";
    return 2;
  }
  // Parsed before either output is opened, so a bad version leaves existing files untouched.
  const auto version = ParseFileVersion(kVersionInfo.version);
  if (!version) {
    std::cerr << argv[0] << ": the version \"" << kVersionInfo.version
              << "\" is not one to four numbers of 0 to 65535\n";
    return 1;
  }
  std::ofstream manifest(argv[2], std::ios::binary);
  WriteManifestXml(manifest, kApplicationManifest, FileVersionText(*version));
  if (!Written(manifest, argv[0], argv[2])) return 1;

  // Reached only once the manifest it names is complete.
  std::ofstream script(argv[1], std::ios::binary);
  WriteResourceScript(script, ResourceFiles{argv[2], argv[3], argv[4]}, *version);
  return Written(script, argv[0], argv[1]) ? 0 : 1;
}
