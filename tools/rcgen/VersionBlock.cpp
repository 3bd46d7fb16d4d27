/*
 * Converts a dotted version to four numbers and back, and writes the VERSIONINFO statement that
 * carries it. ParseFileVersion yields the numbers, which the caller hands to FileVersionText or
 * WriteVersionBlock. The block holds the version twice: as numbers in its fixed part and as the
 * table's own text among its strings. Nothing here compares the two, so the caller must parse the
 * same text that it passes in the VersionInfo.
 */
#include "tools/rcgen/VersionBlock.h"

#include <cctype>
#include <cstdio>

#include "resources/ResourceIds.h"
#include "tools/rcgen/ResourceText.h"

namespace {

// The system's documented values: every flag bit known, a Win32 program of
// the NT family, an application.
constexpr unsigned kFileFlagsMask = 0x3F;
constexpr unsigned kFileOsNtWindows32 = 0x40004;
constexpr unsigned kFileTypeApplication = 0x1;
// US English, Unicode: the block the strings are filed under.
constexpr unsigned kLanguageUsEnglish = 0x409;
// 1200 is 0x04B0, the form it takes in the block name.
constexpr unsigned kCodePageUnicode = 1200;

std::string Commas(const FileVersion& version) {
  return std::to_string(version[0]) + "," + std::to_string(version[1]) + "," +
         std::to_string(version[2]) + "," + std::to_string(version[3]);
}

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%X", value);
  return text;
}

void WriteValue(std::ostream& out, const char* name, const char* value) {
  out << "      VALUE " << QuoteResourceText(name) << ", " << QuoteResourceText(value) << "\n";
}

}  // namespace

std::optional<FileVersion> ParseFileVersion(const std::string& text) {
  // Starts as all zeros, which is what parts left out of the text keep.
  FileVersion version{};
  size_t part = 0;
  size_t at = 0;
  while (true) {
    // Reached with four parts stored only when another dot followed, so "1.2.3.4.5" is refused
    // before a write past the array.
    if (part == version.size()) return std::nullopt;
    size_t end = at;
    unsigned long value = 0;
    // The cast matters: isdigit is undefined for a negative char.
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) {
      value = value * 10 + static_cast<unsigned long>(text[end] - '0');
      // Tested after each digit, so value never passes 655359 and cannot overflow, however long
      // the number.
      if (value > 0xFFFF) return std::nullopt;
      ++end;
    }
    // No digit where a number must start: empty text, "1..2" or a trailing dot as in "1.".
    if (end == at) return std::nullopt;
    version[part++] = static_cast<unsigned>(value);
    if (end == text.size()) return version;
    if (text[end] != '.') return std::nullopt;
    at = end + 1;
  }
}

std::string FileVersionText(const FileVersion& version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
         std::to_string(version[2]) + "." + std::to_string(version[3]);
}

void WriteVersionBlock(std::ostream& out, const VersionInfo& info, const FileVersion& version) {
  out << IDR_VERSION_INFO << " VERSIONINFO\n"
      << "FILEVERSION " << Commas(version) << "\n"
      << "PRODUCTVERSION " << Commas(version) << "\n"
      << "FILEFLAGSMASK " << Hex(kFileFlagsMask) << "\n"
      << "FILEFLAGS 0\n"
      << "FILEOS " << Hex(kFileOsNtWindows32) << "\n"
      << "FILETYPE " << Hex(kFileTypeApplication) << "\n"
      << "FILESUBTYPE 0\n"
      << "BEGIN\n"
      << "  BLOCK \"StringFileInfo\"\n  BEGIN\n";
  // The name is language and code page as four hex digits each, "040904B0". It must match the
  // Translation pair below, by which readers find the strings.
  char block[16];
  std::snprintf(block, sizeof(block), "%04X%04X", kLanguageUsEnglish, kCodePageUnicode);
  out << "    BLOCK " << QuoteResourceText(block) << "\n    BEGIN\n";
  WriteValue(out, "CompanyName", info.companyName);
  WriteValue(out, "FileDescription", info.fileDescription);
  // The text as the table has it: "1.0" stays "1.0" here, while FILEVERSION says 1,0,0,0.
  WriteValue(out, "FileVersion", info.version);
  WriteValue(out, "LegalCopyright", info.legalCopyright);
  WriteValue(out, "OriginalFilename", info.originalFilename);
  WriteValue(out, "ProductName", info.productName);
  WriteValue(out, "ProductVersion", info.version);
  out << "    END\n  END\n"
      << "  BLOCK \"VarFileInfo\"\n  BEGIN\n"
      << "    VALUE \"Translation\", " << Hex(kLanguageUsEnglish) << ", " << kCodePageUnicode
      << "\n"
      << "  END\n"
      << "END\n\n";
}
