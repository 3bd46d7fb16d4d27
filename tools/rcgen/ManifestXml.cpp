/*
 * Turns an ApplicationManifest into XML by streaming fixed markup with the table's values set into
 * it. WriteManifestXml writes the root element and calls one helper for each section between its
 * opening and closing tags; a helper writes one whole element and keeps no state. Values from the
 * table pass through EscapeXml, either directly as element text or by way of Attribute. Stream
 * errors are not looked at here: they stay in the stream for the caller to check.
 */
#include "tools/rcgen/ManifestXml.h"

namespace {

// The leading space lets calls be chained right after an element's name. Only the value is
// escaped, so the name must already be a valid XML name.
std::string Attribute(const char* name, const char* value) {
  return std::string(" ") + name + "=\"" + EscapeXml(value) + "\"";
}

void WriteIdentity(std::ostream& out, const ApplicationManifest& manifest,
                   const std::string& version) {
  out << "  <assemblyIdentity" << Attribute("type", "win32")
      << Attribute("name", manifest.assemblyName) << Attribute("version", version.c_str())
      << Attribute("processorArchitecture", manifest.processorArchitecture) << "/>\n";
}

void WriteCompatibility(std::ostream& out, const ApplicationManifest& manifest) {
  out << "  <compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">\n"
      << "    <application>\n";
  for (int i = 0; i < manifest.supportedSystemCount; ++i) {
    const SupportedSystem& system = manifest.supportedSystems[i];
    // The system's name is there for human readers only; Windows matches the Id. XML forbids a
    // double hyphen inside a comment and EscapeXml leaves hyphens alone, so a name must not
    // contain one.
    out << "      <!-- " << EscapeXml(system.name) << " -->\n"
        << "      <supportedOS" << Attribute("Id", system.id) << "/>\n";
  }
  out << "    </application>\n  </compatibility>\n";
}

// Both settings are written because older Windows versions know only dpiAware, while those that
// know dpiAwareness prefer it.
void WriteWindowsSettings(std::ostream& out, const ApplicationManifest& manifest) {
  out << "  <application xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
      << "    <windowsSettings>\n"
      << "      <dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">"
      << EscapeXml(manifest.dpiAwareFallback) << "</dpiAware>\n"
      << "      <dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
      << EscapeXml(manifest.dpiAwareness) << "</dpiAwareness>\n"
      << "    </windowsSettings>\n  </application>\n";
}

// Without this dependency the loader binds the program to the old version 5 common controls, which
// have no visual styles. The language "*" matches any language.
void WriteCommonControls(std::ostream& out, const ApplicationManifest& manifest) {
  out << "  <dependency>\n    <dependentAssembly>\n      <assemblyIdentity"
      << Attribute("type", "win32") << Attribute("name", manifest.commonControlsName)
      << Attribute("version", manifest.commonControlsVersion)
      << Attribute("processorArchitecture", manifest.processorArchitecture)
      << Attribute("publicKeyToken", manifest.commonControlsPublicKeyToken)
      << Attribute("language", "*") << "/>\n    </dependentAssembly>\n  </dependency>\n";
}

void WriteTrustInfo(std::ostream& out, const ApplicationManifest& manifest) {
  out << "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
      << "    <security>\n      <requestedPrivileges>\n"
      << "        <requestedExecutionLevel" << Attribute("level", manifest.executionLevel)
      << Attribute("uiAccess", "false") << "/>\n"
      << "      </requestedPrivileges>\n    </security>\n  </trustInfo>\n";
}

}  // namespace

// One pass over the source, so the ampersand of an entity just added is not escaped again. Both
// kinds of quote are covered, which makes the result fit attributes as well as element text. Other
// bytes are copied unchanged, so UTF-8 stays whole. The text must not be null; an empty one gives
// an empty string.
std::string EscapeXml(const char* text) {
  std::string escaped;
  for (const char* c = text; *c != '\0'; ++c) {
    switch (*c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += *c;
    }
  }
  return escaped;
}

void WriteManifestXml(std::ostream& out, const ApplicationManifest& manifest,
                      const std::string& version) {
  // An XML declaration must be the very first thing in the document, so nothing may be written to
  // the stream before it.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      << "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n";
  WriteIdentity(out, manifest, version);
  WriteCompatibility(out, manifest);
  WriteWindowsSettings(out, manifest);
  WriteCommonControls(out, manifest);
  WriteTrustInfo(out, manifest);
  out << "</assembly>\n";
}
