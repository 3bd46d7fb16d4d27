// Reads a program file's resources as the system's own shell does, for the
// end-to-end tests: the version its Properties show, the name the screen
// saver settings list gives it (string 1) and its application manifest.
//   ResourceProbe FILE MANIFEST_OUT
//     writes the manifest (type 24, id 1) to MANIFEST_OUT, then prints
//       string-1 <TAB> <text>
//       file-version <TAB> a.b.c.d        (the binary FILEVERSION)
//       product-version <TAB> a.b.c.d
//       translation <TAB> <language><code page>, hex
//       <name> <TAB> <value>              for each version string
//     Exit code 1 when the file, the manifest or the version is missing.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

const char* const kVersionStrings[] = {
    "CompanyName",      "FileDescription", "FileVersion",    "LegalCopyright",
    "OriginalFilename", "ProductName",     "ProductVersion",
};

void PrintVersion(const char* name, DWORD high, DWORD low) {
  std::printf("%s\t%lu.%lu.%lu.%lu\n", name, static_cast<unsigned long>(HIWORD(high)),
              static_cast<unsigned long>(LOWORD(high)), static_cast<unsigned long>(HIWORD(low)),
              static_cast<unsigned long>(LOWORD(low)));
}

bool SaveManifest(HMODULE module, const char* path) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  if (found == nullptr) return false;
  const void* data = LockResource(LoadResource(module, found));
  FILE* out = std::fopen(path, "wb");
  if (data == nullptr || out == nullptr) return false;
  const DWORD size = SizeofResource(module, found);
  const bool written = std::fwrite(data, 1, size, out) == size;
  return std::fclose(out) == 0 && written;
}

bool PrintVersionInfo(const char* path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return false;
  std::vector<char> info(size);
  if (!GetFileVersionInfoA(path, 0, size, info.data())) return false;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length)) return false;
  PrintVersion("file-version", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
  PrintVersion("product-version", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  WORD* translation = nullptr;
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length < 2 * sizeof(WORD)) {
    return false;
  }
  char block[16];
  std::snprintf(block, sizeof(block), "%04X%04X", translation[0], translation[1]);
  std::printf("translation\t%s\n", block);
  for (const char* name : kVersionStrings) {
    char query[128];
    std::snprintf(query, sizeof(query), "\\StringFileInfo\\%s\\%s", block, name);
    char* value = nullptr;
    if (VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&value), &length)) {
      std::printf("%s\t%s\n", name, value);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ResourceProbe FILE MANIFEST_OUT\n");
    return 2;
  }
  // As data: the file's code never runs.
  HMODULE module = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    std::fprintf(stderr, "ResourceProbe: cannot open %s (error %lu)\n", argv[1],
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  char text[256] = {};
  LoadStringA(module, 1, text, sizeof(text));
  std::printf("string-1\t%s\n", text);
  const bool manifest = SaveManifest(module, argv[2]);
  FreeLibrary(module);
  if (!manifest) std::fprintf(stderr, "ResourceProbe: no manifest (type 24, id 1)\n");
  const bool version = PrintVersionInfo(argv[1]);
  if (!version) std::fprintf(stderr, "ResourceProbe: no version resource\n");
  return manifest && version ? 0 : 1;
}
