/*
 * Writes a resource script as text for the resource compiler, from constant tables and the file
 * names it is given. WriteResourceScript calls one writer for each kind of resource, and each adds
 * complete statements to the same stream. Strings taken from the tables and file names go through
 * QuoteResourceText, so they cannot break the syntax. The manifest and icons are only named here;
 * their contents are not read.
 */
#include "tools/rcgen/ResourceScript.h"

#include <cstdio>

#include "platform/Win32.h"
#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "tools/rcgen/ResourceText.h"

namespace {

// Always eight digits, so styles line up bit for bit; with the prefix and the terminator that is
// 11 of the 16 bytes.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
  return text;
}

void WriteStrings(std::ostream& out) {
  out << "STRINGTABLE\nBEGIN\n";
  for (int i = 0; i < kStringResourceCount; ++i) {
    out << "  " << kStringResources[i].id << ", " << QuoteResourceText(kStringResources[i].text)
        << "\n";
  }
  out << "END\n\n";
}

// Type 24 is the manifest's (RT_MANIFEST).
void WriteManifest(std::ostream& out, const ResourceFiles& files) {
  out << IDR_APPLICATION_MANIFEST << " 24 " << QuoteResourceText(files.manifest.c_str()) << "\n\n";
}

void WriteIcons(std::ostream& out, const ResourceFiles& icons) {
  out << IDI_VITRASCOPE << " ICON " << QuoteResourceText(icons.large.c_str()) << "\n";
  out << IDI_SMALL << " ICON " << QuoteResourceText(icons.small.c_str()) << "\n\n";
}

// Every control as a CONTROL statement with its whole style, so that the
// resource compiler adds no default of its own.
void WriteControl(std::ostream& out, const DialogControl& control) {
  // The bits are only ever added, so a table entry cannot make a control hidden. WS_CHILD and
  // WS_VISIBLE alone give 0x50000000.
  const uint32_t style = WS_CHILD | WS_VISIBLE | ControlBaseStyle(control.kind) | control.style;
  out << "  CONTROL " << QuoteResourceText(control.text) << ", " << control.id << ", "
      << QuoteResourceText(ControlClassName(control.kind)) << ", " << Hex(style) << ", "
      << control.x << ", " << control.y << ", " << control.width << ", " << control.height << "\n";
}

// STYLE, CAPTION and FONT have to stand before BEGIN. Positions and sizes are dialog units, which
// scale with the font named here.
void WriteDialog(std::ostream& out, const DialogTemplate& dialog) {
  out << dialog.id << " DIALOG " << dialog.x << ", " << dialog.y << ", " << dialog.width << ", "
      << dialog.height << "\n";
  out << "STYLE " << Hex(dialog.style) << "\n";
  out << "CAPTION " << QuoteResourceText(dialog.caption) << "\n";
  out << "FONT " << dialog.fontPoints << ", " << QuoteResourceText(dialog.fontName) << "\n";
  out << "BEGIN\n";
  // The order of the controls in the table becomes their tab order in the dialog.
  for (int i = 0; i < dialog.controlCount; ++i) WriteControl(out, dialog.controls[i]);
  out << "END\n";
}

}  // namespace

void WriteResourceScript(std::ostream& out, const ResourceFiles& files,
                         const FileVersion& version) {
  out << "// Generated at build time from resources/; edit the tables there.\n\n";
  WriteManifest(out, files);
  WriteVersionBlock(out, kVersionInfo, version);
  WriteStrings(out);
  WriteIcons(out, files);
  // The lookup's result is used unchecked, so the dialog tables must keep an entry for this id.
  WriteDialog(out, *FindDialogTemplate(IDD_CONFIGURATIONS));
}
