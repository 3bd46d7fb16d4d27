// Writes the version resource (VERSIONINFO, id 1) of the resource script:
// the binary file and product versions, and the strings the file's
// Properties show, in US English with Unicode text.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>

#include "resources/VersionInfo.h"

using FileVersion = std::array<unsigned, 4>;

// "1.0" as {1, 0, 0, 0}: one to four numbers of 0 to 65535, separated by
// dots. Nothing for any other text.
std::optional<FileVersion> ParseFileVersion(const std::string& text);

// "1.0.0.0".
std::string FileVersionText(const FileVersion& version);

void WriteVersionBlock(std::ostream& out, const VersionInfo& info, const FileVersion& version);
