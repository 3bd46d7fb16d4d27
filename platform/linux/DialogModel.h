// A modal dialog while it runs: its controls' state, built from the dialog
// template, changed by the dialog procedure through the Win32 calls and by
// the user through the calls below. The user interface (FLTK) and the
// offscreen test scripts both drive a dialog only through these calls, so
// that the procedure sees the same messages either way.
#pragma once

#include <string>
#include <vector>

#include "platform/Win32.h"
#include "resources/DialogTemplate.h"

namespace platform {

struct DialogControlState {
  const DialogControl* control = nullptr;  // its row in the template
  HWND handle = nullptr;
  std::string text;                // edit text, static text, button label
  std::vector<std::string> items;  // combo box
  int selection = -1;              // combo box: -1 when nothing is selected
  int check = BST_UNCHECKED;       // check box
};

struct DialogModel {
  HWND handle = nullptr;
  const DialogTemplate* dialogTemplate = nullptr;
  DLGPROC proc = nullptr;
  std::string caption;
  // In tab order; never resized once built, since handles point into it.
  std::vector<DialogControlState> controls;
  // The control to give the focus first, or null.
  HWND initialFocus = nullptr;
  bool ended = false;
  INT_PTR result = 0;

  // The control with that identifier, or null.
  DialogControlState* Find(int id);
};

// ---- What the user does -----------------------------------------------------
// Each acts on the model, then tells the dialog procedure as the system
// would. They do nothing once the dialog has ended or the control is not there.

// A push button: WM_COMMAND (id, BN_CLICKED). A check box is toggled first.
void ClickButton(DialogModel& dialog, int id);
// A check box: flips its state, then WM_COMMAND (id, BN_CLICKED).
void ToggleCheck(DialogModel& dialog, int id);
// Picks an item of a combo box: WM_COMMAND (id, CBN_SELCHANGE).
void SelectComboItem(DialogModel& dialog, int id, int index);
// Replaces an edit field's text: WM_COMMAND (id, EN_CHANGE).
void TypeEditText(DialogModel& dialog, int id, const std::string& text);
// Escape: WM_COMMAND (IDCANCEL, BN_CLICKED).
void PressEscape(DialogModel& dialog);
// Return: the default push button's command (IDOK when there is none).
void PressReturn(DialogModel& dialog);

// The running dialog with that handle, or null.
DialogModel* FindDialog(HWND dialog);
// The control of a running dialog with that handle, or null; *owner gets
// its dialog.
DialogControlState* FindDialogControl(HWND control, DialogModel** owner);

}  // namespace platform
