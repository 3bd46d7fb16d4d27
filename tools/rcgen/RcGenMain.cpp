// vitrascope-rcgen OUTPUT LARGE_ICON SMALL_ICON: writes the resource script.
#include <fstream>
#include <iostream>

#include "tools/rcgen/ResourceScript.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: " << argv[0] << " OUTPUT.rc LARGE_ICON.ico SMALL_ICON.ico\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  WriteResourceScript(out, IconFiles{argv[2], argv[3]});
  out.close();
  if (!out) {
    std::cerr << argv[0] << ": cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
