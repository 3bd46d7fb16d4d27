// What a user does to a dialog, as the system reports it to the dialog
// procedure: the control's state changes first, then WM_COMMAND follows with
// the control's id, the notification code and the control's handle.
#include "platform/linux/DialogModel.h"

namespace platform {
namespace {

constexpr WORD kButtonClicked = 0;     // BN_CLICKED
constexpr WORD kEditChanged = 0x0300;  // EN_CHANGE

void Command(DialogModel& dialog, int id, WORD code, HWND control) {
  dialog.proc(dialog.handle, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// The control, when the dialog still runs and the control is of that kind.
DialogControlState* Usable(DialogModel& dialog, int id, bool (*fits)(ControlKind)) {
  if (dialog.ended) return nullptr;
  DialogControlState* control = dialog.Find(id);
  return control != nullptr && fits(control->control->kind) ? control : nullptr;
}

bool IsButton(ControlKind kind) {
  return kind == ControlKind::DefaultPushButton || kind == ControlKind::PushButton ||
         kind == ControlKind::AutoCheckBox;
}
bool IsCheckBox(ControlKind kind) { return kind == ControlKind::AutoCheckBox; }
bool IsCombo(ControlKind kind) { return kind == ControlKind::ComboBox; }
bool IsEdit(ControlKind kind) { return kind == ControlKind::EditField; }

// The command of a key that stands for a button, sent even when the dialog
// has no such button.
void KeyCommand(DialogModel& dialog, int id) {
  if (dialog.ended) return;
  DialogControlState* button = dialog.Find(id);
  Command(dialog, id, kButtonClicked, button != nullptr ? button->handle : nullptr);
}

}  // namespace

void ClickButton(DialogModel& dialog, int id) {
  DialogControlState* button = Usable(dialog, id, IsButton);
  if (button == nullptr) return;
  if (button->control->kind == ControlKind::AutoCheckBox) {
    button->check = button->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
  }
  Command(dialog, id, kButtonClicked, button->handle);
}

void ToggleCheck(DialogModel& dialog, int id) {
  if (Usable(dialog, id, IsCheckBox) != nullptr) ClickButton(dialog, id);
}

void SelectComboItem(DialogModel& dialog, int id, int index) {
  DialogControlState* combo = Usable(dialog, id, IsCombo);
  if (combo == nullptr || index < 0 || index >= static_cast<int>(combo->items.size())) return;
  combo->selection = index;
  Command(dialog, id, CBN_SELCHANGE, combo->handle);
}

void TypeEditText(DialogModel& dialog, int id, const std::string& text) {
  DialogControlState* edit = Usable(dialog, id, IsEdit);
  if (edit == nullptr) return;
  edit->text = text;
  Command(dialog, id, kEditChanged, edit->handle);
}

void PressEscape(DialogModel& dialog) { KeyCommand(dialog, IDCANCEL); }

void PressReturn(DialogModel& dialog) {
  int id = IDOK;
  for (const DialogControlState& control : dialog.controls) {
    if (control.control->kind == ControlKind::DefaultPushButton) {
      id = control.control->id;
      break;
    }
  }
  KeyCommand(dialog, id);
}

}  // namespace platform
