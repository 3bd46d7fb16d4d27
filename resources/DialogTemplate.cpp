/*
 * Holds the configuration dialog as constant tables and answers lookups on them.
 * FindDialogTemplate leads from an id to the dialog and its controls; ControlClassName and
 * ControlBaseStyle then turn each control's kind into a window class and style bits. The tables
 * leave those bits out, so whoever builds a control must combine both. The data is static:
 * returned pointers stay valid and are not to be freed.
 */
#include "resources/DialogTemplate.h"

#include "platform/Win32.h"
#include "resources/ResourceIds.h"

namespace {

// The order here is the tab order, so OK comes first although it sits at the bottom. The right
// edges line up at 116 (86 + 30, 47 + 69, 5 + 111).
const DialogControl kConfigurationControls[] = {
    {ControlKind::DefaultPushButton, IDOK, "OK", 86, 138, 30, 11, WS_TABSTOP | WS_GROUP},
    {ControlKind::PushButton, IDCANCEL, "Cancel", 5, 138, 35, 12, WS_TABSTOP},
    {ControlKind::StaticText, kNoControlId,
     "Vitrascope V1.0\n\nMelts your desktop, one pixel at a time.\n\nFree software.", 5, 2, 111, 52,
     WS_GROUP},
    {ControlKind::StaticText, kNoControlId, "Effect:", 5, 60, 21, 8, WS_GROUP},
    {ControlKind::ComboBox, IDC_EFFECT, "", 47, 58, 69, 96,
     CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP},
    {ControlKind::StaticText, kNoControlId, "Threshold:", 5, 78, 36, 8, WS_GROUP},
    {ControlKind::EditField, IDC_THRESHOLD, "", 47, 76, 69, 14,
     ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {ControlKind::StaticText, kNoControlId, "Cycles:", 5, 96, 25, 8, WS_GROUP},
    {ControlKind::EditField, IDC_CYCLES, "", 47, 94, 69, 14,
     ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
    {ControlKind::AutoCheckBox, IDC_ISFULL, "", 47, 114, 16, 8, WS_TABSTOP},
    {ControlKind::StaticText, kNoControlId, "IsFull:", 5, 114, 21, 8, WS_GROUP},
};

const DialogTemplate kDialogs[] = {
    {IDD_CONFIGURATIONS, "Configurations", "System", 8, 22, 17, 124, 156,
     WS_CAPTION | DS_MODALFRAME | DS_CENTERMOUSE | DS_SETFONT, kConfigurationControls,
     sizeof(kConfigurationControls) / sizeof(kConfigurationControls[0])},
};

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  for (const DialogTemplate& dialog : kDialogs) {
    if (dialog.id == id) return &dialog;
  }
  return nullptr;
}

const char* ControlClassName(ControlKind kind) {
  // No default case, so that compilers can warn when a new kind is not handled. The three button
  // kinds share a class and differ only in their base style.
  switch (kind) {
    case ControlKind::DefaultPushButton:
    case ControlKind::PushButton:
    case ControlKind::AutoCheckBox:
      return "Button";
    case ControlKind::StaticText:
      return "Static";
    case ControlKind::ComboBox:
      return "ComboBox";
    case ControlKind::EditField:
      return "Edit";
  }
  return "";
}

uint32_t ControlBaseStyle(ControlKind kind) {
  switch (kind) {
    case ControlKind::DefaultPushButton:
      return BS_DEFPUSHBUTTON;
    case ControlKind::PushButton:
      return BS_PUSHBUTTON;
    case ControlKind::AutoCheckBox:
      return BS_AUTOCHECKBOX;
    case ControlKind::StaticText:
      return SS_LEFT;
    // Their particular styles, such as CBS_DROPDOWNLIST or ES_NUMBER, stand in the control's own
    // entry.
    case ControlKind::ComboBox:
    case ControlKind::EditField:
      return 0;
  }
  return 0;
}
