// Writes the application manifest (resource type 24, id 1) as XML, in the
// schemas the system reads: the assembly v1 and v3 namespaces, the
// compatibility v1 namespace, and the 2005 and 2016 window settings.
#pragma once

#include <ostream>
#include <string>

#include "resources/ApplicationManifest.h"

// `version` is the four-part version of the assembly, "1.0.0.0".
void WriteManifestXml(std::ostream& out, const ApplicationManifest& manifest,
                      const std::string& version);

// `text` with the five XML special characters escaped.
std::string EscapeXml(const char* text);
