// Messages and texts of dialog controls. Messages to one of our windows go
// to its window procedure.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/linux/DialogModel.h"
#include "platform/linux/WindowTable.h"

namespace platform {
namespace {

constexpr LRESULT kComboOk = 0;

// Works on the stored state alone and never calls the dialog procedure, so a selection set by
// message sends no CBN_SELCHANGE, unlike SelectComboItem.
LRESULT ComboMessage(DialogControlState& combo, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_RESETCONTENT:
      combo.items.clear();
      // ShownText indexes items with any selection that is not negative, so emptying the list must
      // also drop the selection.
      combo.selection = -1;
      return kComboOk;
    case CB_ADDSTRING:
      if (lParam == 0) return CB_ERR;
      // The text is copied, so the caller may reuse its buffer. The answer is the new item's
      // zero-based index: 0 for the first string, 1 for the second.
      combo.items.emplace_back(reinterpret_cast<const char*>(lParam));
      return static_cast<LRESULT>(combo.items.size() - 1);
    case CB_SETCURSEL: {
      // Any index outside the list, -1 included, clears the selection.
      const int index = static_cast<int>(wParam);
      // With three items, 0 to 2 are accepted; 3 clears the selection and answers CB_ERR. So does
      // -1, although there the clearing is what was asked for.
      if (index < 0 || index >= static_cast<int>(combo.items.size())) {
        combo.selection = -1;
        return CB_ERR;
      }
      combo.selection = index;
      return index;
    }
    case CB_GETCURSEL:
      return combo.selection >= 0 ? combo.selection : CB_ERR;
    default:
      return 0;
  }
}

LRESULT CheckBoxMessage(DialogControlState& box, UINT message, WPARAM wParam) {
  switch (message) {
    case BM_SETCHECK:
      // A two-state box has no grey state: anything but unchecked checks it.
      box.check = wParam == BST_UNCHECKED ? BST_UNCHECKED : BST_CHECKED;
      return 0;
    case BM_GETCHECK:
      return box.check;
    default:
      return 0;
  }
}

// The kind in the template row picks the handler; kinds without one answer 0 to every message and
// keep their state.
LRESULT ControlMessage(DialogControlState& control, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (control.control->kind) {
    case ControlKind::ComboBox:
      return ComboMessage(control, message, wParam, lParam);
    case ControlKind::AutoCheckBox:
      return CheckBoxMessage(control, message, wParam);
    default:
      return 0;
  }
}

// What GetWindowTextA reads: a drop-down list shows its selected item.
const std::string* ShownText(HWND window, std::string* scratch) {
  if (DialogControlState* control = FindDialogControl(window, nullptr)) {
    // This pointer leads into the model itself, whereas a combo box's text is a copy in the
    // caller's scratch string, which must outlive the use of the result.
    if (control->control->kind != ControlKind::ComboBox) return &control->text;
    const bool selected = control->selection >= 0;
    *scratch = selected ? control->items[static_cast<size_t>(control->selection)] : "";
    return scratch;
  }
  if (DialogModel* dialog = FindDialog(window)) return &dialog->caption;
  if (WindowRecord* record = FindWindowRecord(window)) return &record->title;
  return nullptr;
}

}  // namespace
}  // namespace platform

// Runs the handler before returning, without the message queue. Controls are looked up first and
// answered from their state, so their messages do not pass through the dialog's procedure.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (platform::DialogControlState* control = platform::FindDialogControl(window, nullptr)) {
    return platform::ControlMessage(*control, message, wParam, lParam);
  }
  if (platform::DialogModel* dialog = platform::FindDialog(window)) {
    return dialog->proc(window, message, wParam, lParam);
  }
  if (platform::WindowRecord* record = platform::FindWindowRecord(window)) {
    return record->proc != nullptr ? record->proc(window, message, wParam, lParam) : 0;
  }
  return 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessageA(control, message, wParam, lParam) : 0;
}

// Stores the text directly and tells no procedure: changing an edit field here sends no EN_CHANGE,
// as TypeEditText does.
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
  const char* shown = text != nullptr ? text : "";
  if (platform::DialogControlState* control = platform::FindDialogControl(window, nullptr)) {
    control->text = shown;
  } else if (platform::DialogModel* dialog = platform::FindDialog(window)) {
    dialog->caption = shown;
  } else if (platform::WindowRecord* record = platform::FindWindowRecord(window)) {
    record->title = shown;
  } else {
    return FALSE;
  }
  return TRUE;
}

int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int bufferMax) {
  if (buffer == nullptr || bufferMax <= 0) return 0;
  std::string scratch;
  const std::string* text = platform::ShownText(window, &scratch);
  if (text == nullptr) {
    buffer[0] = '\0';
    return 0;
  }
  // One byte is kept for the terminator: "Settings" with bufferMax 5 gives "Sett" and the answer
  // 4. The check for bufferMax <= 0 above keeps the subtraction from going negative and becoming a
  // huge size_t.
  const size_t length = std::min(text->size(), static_cast<size_t>(bufferMax - 1));
  std::memcpy(buffer, text->data(), length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
