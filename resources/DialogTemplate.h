// Dialog templates as plain data: the one description of a dialog's layout,
// from which the Linux dialog is built and the Windows resource script made.
// Positions and sizes are in dialog units.
#pragma once

#include <cstdint>

// A control's kind names its window class and its base style: push buttons
// and the check box are "Button" (BS_DEFPUSHBUTTON, BS_PUSHBUTTON,
// BS_AUTOCHECKBOX), static texts "Static" (SS_LEFT), then "ComboBox" and "Edit".
enum class ControlKind {
  DefaultPushButton,
  PushButton,
  StaticText,
  ComboBox,
  EditField,
  AutoCheckBox,
};

// The identifier of a control that has none.
constexpr int kNoControlId = -1;

struct DialogControl {
  ControlKind kind;
  int id;
  const char* text;
  int x, y, width, height;
  // Styles beyond WS_CHILD | WS_VISIBLE and the kind's base style.
  uint32_t style;
};

struct DialogTemplate {
  int id;
  const char* caption;
  const char* fontName;
  int fontPoints;
  int x, y, width, height;
  uint32_t style;
  // In tab order.
  const DialogControl* controls;
  int controlCount;
};

// Null when there is no dialog with that id.
const DialogTemplate* FindDialogTemplate(int id);

// "Button", "Static", "ComboBox" or "Edit".
const char* ControlClassName(ControlKind kind);
// BS_DEFPUSHBUTTON, BS_PUSHBUTTON, BS_AUTOCHECKBOX, SS_LEFT or 0.
uint32_t ControlBaseStyle(ControlKind kind);
