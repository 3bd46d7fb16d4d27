// Modal dialogs: DialogBoxParamA builds the dialog's model from its template,
// lets the procedure initialise it, and hands it to the backend until
// EndDialog. A dialog's handle is its model's address, a control's handle
// its state's address; both are only honoured while the dialog runs.
#include <algorithm>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/linux/DialogModel.h"

namespace platform {
namespace {

std::vector<DialogModel*>& Running() {
  static std::vector<DialogModel*> running;
  return running;
}

// Keeps a dialog findable by its handles for as long as it runs.
class RunningDialog {
 public:
  explicit RunningDialog(DialogModel& dialog) : m_dialog(dialog) { Running().push_back(&dialog); }
  ~RunningDialog() {
    auto& running = Running();
    running.erase(std::remove(running.begin(), running.end(), &m_dialog), running.end());
  }
  RunningDialog(const RunningDialog&) = delete;
  RunningDialog& operator=(const RunningDialog&) = delete;

 private:
  DialogModel& m_dialog;
};

void BuildModel(const DialogTemplate& dialogTemplate, DLGPROC proc, DialogModel* dialog) {
  dialog->handle = reinterpret_cast<HWND>(dialog);
  dialog->dialogTemplate = &dialogTemplate;
  dialog->proc = proc;
  dialog->caption = dialogTemplate.caption;
  dialog->controls.resize(static_cast<size_t>(dialogTemplate.controlCount));
  for (int i = 0; i < dialogTemplate.controlCount; ++i) {
    DialogControlState& state = dialog->controls[static_cast<size_t>(i)];
    state.control = &dialogTemplate.controls[i];
    state.handle = reinterpret_cast<HWND>(&state);
    state.text = state.control->text != nullptr ? state.control->text : "";
    if (dialog->initialFocus == nullptr && (state.control->style & WS_TABSTOP) != 0) {
      dialog->initialFocus = state.handle;
    }
  }
}

}  // namespace

DialogControlState* DialogModel::Find(int id) {
  for (DialogControlState& state : controls) {
    if (state.control->id == id && id != kNoControlId) return &state;
  }
  return nullptr;
}

DialogModel* FindDialog(HWND dialog) {
  for (DialogModel* running : Running()) {
    if (running->handle == dialog) return running;
  }
  return nullptr;
}

DialogControlState* FindDialogControl(HWND control, DialogModel** owner) {
  for (DialogModel* running : Running()) {
    for (DialogControlState& state : running->controls) {
      if (state.handle != control) continue;
      if (owner != nullptr) *owner = running;
      return &state;
    }
  }
  return nullptr;
}

}  // namespace platform

using platform::DialogModel;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE /*instance*/, LPCSTR templateName, HWND /*owner*/,
                               DLGPROC dialogProc, LPARAM initParam) {
  if (dialogProc == nullptr || !IS_INTRESOURCE(templateName)) return -1;
  const DialogTemplate* dialogTemplate =
      FindDialogTemplate(static_cast<int>(reinterpret_cast<UINT_PTR>(templateName)));
  if (dialogTemplate == nullptr) return -1;

  DialogModel dialog;
  platform::BuildModel(*dialogTemplate, dialogProc, &dialog);
  platform::RunningDialog running(dialog);
  dialogProc(dialog.handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(dialog.initialFocus),
             initParam);
  // A procedure may end its dialog before it is ever shown.
  if (!dialog.ended) platform::RequireBackend().RunDialog(dialog);
  return dialog.result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  DialogModel* model = platform::FindDialog(dialog);
  if (model == nullptr) return FALSE;
  model->ended = true;
  model->result = result;
  return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
  DialogModel* model = platform::FindDialog(dialog);
  if (model == nullptr) return nullptr;
  platform::DialogControlState* control = model->Find(id);
  return control != nullptr ? control->handle : nullptr;
}
