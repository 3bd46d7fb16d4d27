// BACKEND      x11, wayland: modal dialogs (the configuration dialog).
// SUPPORTS     the template's push buttons (the default one answers Return),
//              static texts, drop-down lists, digit-only edit fields and check
//              boxes, in tab order; Escape and the window's close button
//              cancel; centred on the pointer, as DS_CENTERMOUSE asks.
// LIMITATIONS  dialog units are turned into pixels with fixed base units of
//              7 x 15 pixels (Helvetica 12) rather than measured from the
//              template's font, which X servers do not have.
// DEPENDS      FLTK 1.3 ("gtk+" scheme), Xlib.
#include "platform/fltk/FltkDialog.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/DialogModel.h"
#include "platform/fltk/FltkDisplay.h"
#include "platform/xlib/X11ErrorHandling.h"

namespace platform {
namespace {

// Pixels per 4 horizontal and per 8 vertical dialog units.
constexpr int kBaseUnitX = 7;
constexpr int kBaseUnitY = 15;
constexpr int kFontSize = 12;
// The closed height of a drop-down list; its template height includes the list.
constexpr int kComboHeightUnits = 14;

int PixelsX(int units) { return (units * kBaseUnitX + 2) / 4; }
int PixelsY(int units) { return (units * kBaseUnitY + 4) / 8; }

// A menu item's label is parsed for submenus ('/'), shortcuts ('&') and
// escapes ('\\'); the names must show as they are.
std::string MenuLabel(const std::string& text) {
  std::string label;
  for (char c : text) {
    if (c == '/' || c == '\\') label += '\\';
    if (c == '&') label += '&';
    label += c;
  }
  return label;
}

// ES_NUMBER: typed or pasted text gets in only when it is all digits.
class DigitInput : public Fl_Input {
 public:
  using Fl_Input::Fl_Input;

  int handle(int event) override {
    if ((event == FL_KEYBOARD || event == FL_PASTE) && !Acceptable(Fl::event_text(), event)) {
      if (event == FL_KEYBOARD && Fl::event_length() > 0) {
        fl_beep();
        return 1;
      }
      if (event == FL_PASTE) return 1;
    }
    return Fl_Input::handle(event);
  }

 private:
  static bool Acceptable(const char* text, int event) {
    if (text == nullptr) return true;
    // Control keys (editing, cut and paste) carry no printable text.
    if (event == FL_KEYBOARD && (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0) {
      return true;
    }
    for (const char* c = text; *c != '\0'; ++c) {
      const unsigned char byte = static_cast<unsigned char>(*c);
      if (byte >= 0x20 && (byte < '0' || byte > '9')) return false;
    }
    return true;
  }
};

class FltkDialog {
 public:
  explicit FltkDialog(DialogModel& model) : m_model(model) {
    const DialogTemplate& dialogTemplate = *model.dialogTemplate;
    m_window = new Fl_Window(PixelsX(dialogTemplate.width), PixelsY(dialogTemplate.height));
    m_window->copy_label(model.caption.c_str());
    m_bindings.reserve(model.controls.size());
    for (DialogControlState& state : model.controls) AddWidget(state);
    m_window->end();
    m_window->set_modal();
    m_window->callback(OnWindow, this);
    CentreOnPointer();
    SyncFromModel();
  }
  ~FltkDialog() { delete m_window; }
  FltkDialog(const FltkDialog&) = delete;
  FltkDialog& operator=(const FltkDialog&) = delete;

  INT_PTR Run() {
    m_window->show();
    TakeKeyboardFocus();
    while (!m_model.ended) {
      Fl::wait();
      if (!m_window->shown() && !m_model.ended) {
        // Gone without our say (killed by the window manager): cancelled.
        PressEscape(m_model);
        if (!m_model.ended) {
          m_model.ended = true;
          m_model.result = IDCANCEL;
        }
      }
    }
    m_window->hide();
    Fl::flush();
    return m_model.result;
  }

 private:
  struct Binding {
    FltkDialog* dialog;
    DialogControlState* state;
    Fl_Widget* widget;
  };

  void AddWidget(DialogControlState& state) {
    const DialogControl& control = *state.control;
    const int x = PixelsX(control.x);
    const int y = PixelsY(control.y);
    const int w = PixelsX(control.width);
    const int h =
        PixelsY(control.kind == ControlKind::ComboBox ? kComboHeightUnits : control.height);
    Fl_Widget* widget = nullptr;
    switch (control.kind) {
      case ControlKind::DefaultPushButton:
        widget = new Fl_Return_Button(x, y, w, h);
        break;
      case ControlKind::PushButton:
        widget = new Fl_Button(x, y, w, h);
        break;
      case ControlKind::StaticText: {
        auto* box = new Fl_Box(x, y, w, h);
        box->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP_LEFT | FL_ALIGN_WRAP);
        widget = box;
        break;
      }
      case ControlKind::ComboBox: {
        auto* choice = new Fl_Choice(x, y, w, h);
        choice->textsize(kFontSize);
        widget = choice;
        break;
      }
      case ControlKind::EditField: {
        auto* input = new DigitInput(x, y, w, h);
        input->textsize(kFontSize);
        input->when(FL_WHEN_CHANGED);
        widget = input;
        break;
      }
      case ControlKind::AutoCheckBox:
        widget = new Fl_Check_Button(x, y, w, h);
        break;
    }
    widget->labelsize(kFontSize);
    if ((control.style & WS_TABSTOP) == 0) widget->clear_visible_focus();
    m_bindings.push_back({this, &state, widget});
    widget->callback(OnWidget, &m_bindings.back());
  }

  void CentreOnPointer() {
    int pointerX = 0;
    int pointerY = 0;
    Fl::get_mouse(pointerX, pointerY);
    int areaX = 0, areaY = 0, areaW = 0, areaH = 0;
    Fl::screen_work_area(areaX, areaY, areaW, areaH, pointerX, pointerY);
    const int w = m_window->w();
    const int h = m_window->h();
    const int x = std::clamp(pointerX - w / 2, areaX, std::max(areaX, areaX + areaW - w));
    const int y = std::clamp(pointerY - h / 2, areaY, std::max(areaY, areaY + areaH - h));
    m_window->position(x, y);
  }

  // Without a window manager nobody gives the dialog the keyboard.
  void TakeKeyboardFocus() {
    m_window->wait_for_expose();
    x11::ErrorTrap trap(fl_display);
    XSetInputFocus(fl_display, fl_xid(m_window), RevertToParent, CurrentTime);
    for (Binding& binding : m_bindings) {
      if (binding.state->handle == m_model.initialFocus) binding.widget->take_focus();
    }
  }

  static void OnWindow(Fl_Widget*, void* data) {
    // Escape and the close button.
    auto* self = static_cast<FltkDialog*>(data);
    PressEscape(self->m_model);
    self->SyncFromModel();
  }

  static void OnWidget(Fl_Widget*, void* data) {
    Binding& binding = *static_cast<Binding*>(data);
    binding.dialog->Deliver(binding);
    binding.dialog->SyncFromModel();
  }

  void Deliver(Binding& binding) {
    const int id = binding.state->control->id;
    switch (binding.state->control->kind) {
      case ControlKind::DefaultPushButton:
      case ControlKind::PushButton:
      case ControlKind::AutoCheckBox:
        ClickButton(m_model, id);
        break;
      case ControlKind::ComboBox:
        SelectComboItem(m_model, id, static_cast<Fl_Choice*>(binding.widget)->value());
        break;
      case ControlKind::EditField:
        TypeEditText(m_model, id, static_cast<Fl_Input*>(binding.widget)->value());
        break;
      case ControlKind::StaticText:
        break;
    }
  }

  // The dialog procedure may have changed anything.
  void SyncFromModel() {
    if (m_shownCaption != m_model.caption) {
      m_window->copy_label(m_model.caption.c_str());
      m_shownCaption = m_model.caption;
    }
    for (Binding& binding : m_bindings) SyncWidget(binding);
  }

  void SyncWidget(Binding& binding) {
    const DialogControlState& state = *binding.state;
    switch (state.control->kind) {
      case ControlKind::ComboBox:
        SyncChoice(static_cast<Fl_Choice*>(binding.widget), state);
        break;
      case ControlKind::EditField: {
        auto* input = static_cast<Fl_Input*>(binding.widget);
        if (state.text != input->value()) input->value(state.text.c_str());
        break;
      }
      case ControlKind::AutoCheckBox:
        static_cast<Fl_Check_Button*>(binding.widget)->value(state.check == BST_CHECKED ? 1 : 0);
        SyncLabel(binding.widget, state.text);
        break;
      default:
        SyncLabel(binding.widget, state.text);
        break;
    }
  }

  static void SyncLabel(Fl_Widget* widget, const std::string& text) {
    const char* shown = widget->label() != nullptr ? widget->label() : "";
    if (text != shown) widget->copy_label(text.c_str());
  }

  void SyncChoice(Fl_Choice* choice, const DialogControlState& state) {
    const int count = static_cast<int>(state.items.size());
    bool same = choice->size() == count + 1;  // FLTK counts the terminating item
    for (int i = 0; same && i < count; ++i) {
      const char* text = choice->text(i);
      same = text != nullptr && state.items[static_cast<size_t>(i)] == text;
    }
    if (!same) {
      choice->clear();
      for (const std::string& item : state.items) choice->add(MenuLabel(item).c_str());
    }
    if (state.selection >= 0 && state.selection < count) {
      choice->value(state.selection);
    } else {
      choice->value(static_cast<const Fl_Menu_Item*>(nullptr));
    }
    choice->redraw();
  }

  DialogModel& m_model;
  Fl_Window* m_window = nullptr;
  std::vector<Binding> m_bindings;
  std::string m_shownCaption;
};

}  // namespace

INT_PTR RunFltkDialog(DialogModel& dialog) {
  if (!x11::OpenFltkDisplay()) {
    PressEscape(dialog);
    if (!dialog.ended) {
      dialog.ended = true;
      dialog.result = IDCANCEL;
    }
    return dialog.result;
  }
  Fl::scheme("gtk+");
  FltkDialog window(dialog);
  return window.Run();
}

}  // namespace platform
