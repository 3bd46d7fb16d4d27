// The resources linked into the Windows programs agree with the tables the
// Linux build reads: the strings, both icons, and dialog 103 control by
// control (class, identifier, text, position, size and the whole style, as
// the system's own headers spell the styles).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "resources/DialogTemplate.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"

namespace {

// Compares what the resource compiler put into this program with the tables in resources/, reading
// the resources through the same Windows calls that a program uses. Strings are loaded by
// identifier, and icons are followed from their group to the single image. The dialog is checked
// twice: once as raw bytes, which TemplateReader walks strictly front to back against the
// DialogTemplate table, and once as a live window that the system builds from it. The resources
// come from the running executable, so they must be linked into the test program itself.
HINSTANCE Module() { return GetModuleHandleA(nullptr); }

TEST(LinkedResourcesTest, StringsMatchTheStringTable) {
  // The loop below only visits entries the table has, so the fixed count catches one that was
  // dropped or added.
  ASSERT_EQ(kStringResourceCount, 3);
  for (int i = 0; i < kStringResourceCount; ++i) {
    char text[100] = {};
    // LoadStringA returns the number of characters copied, and 0 when the identifier is missing,
    // so a missing string fails here as well as in the comparison.
    EXPECT_GT(LoadStringA(Module(), kStringResources[i].id, text, sizeof(text)), 0);
    EXPECT_STREQ(text, kStringResources[i].text) << "string " << kStringResources[i].id;
  }
  // Compares with literals instead of the table, so a wrong text in both the table and the
  // resource still fails.
  for (const auto& [id, expected] :
       {std::pair{IDS_DESCRIPTION, "Vitrascope"}, std::pair{IDS_CLASS_NAME, "VITRASCOPE"}}) {
    char text[100] = {};
    LoadStringA(Module(), id, text, sizeof(text));
    EXPECT_STREQ(text, expected) << "string " << id;
  }
}

TEST(LinkedResourcesTest, IconsComeInTheClassIconSizes) {
  EXPECT_NE(LoadIconA(Module(), MAKEINTRESOURCEA(IDI_VITRASCOPE)), nullptr);
  EXPECT_NE(LoadIconA(Module(), MAKEINTRESOURCEA(IDI_SMALL)), nullptr);
  for (const auto& [id, size] :
       {std::pair{IDI_VITRASCOPE, 32}, std::pair{IDI_VITRASCOPE, 16}, std::pair{IDI_SMALL, 16}}) {
    // An icon identifier names a group, a directory of images. The lookup picks the entry nearest
    // to the wanted size and returns the identifier of its RT_ICON resource.
    HRSRC group = FindResourceA(Module(), MAKEINTRESOURCEA(id), RT_GROUP_ICON);
    ASSERT_NE(group, nullptr);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(Module(), group)));
    const int icon = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    HRSRC image = FindResourceA(Module(), MAKEINTRESOURCEA(icon), RT_ICON);
    ASSERT_NE(image, nullptr);
    const auto* header =
        static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(Module(), image)));
    // The lookup settles for another size when the wanted one is absent, so only the image's own
    // header proves that the size exists.
    EXPECT_EQ(header->biWidth, size) << "icon " << id;
    // An icon's bitmap header counts the colour image and the mask stacked below it, so a 16 pixel
    // icon has a biHeight of 32.
    EXPECT_EQ(header->biHeight, 2 * size) << "icon " << id;
  }
}

// Reads a DLGTEMPLATE (not the extended form) as the resource compiler laid it out.
class TemplateReader {
 public:
  // Keeps a bare pointer with no length: the caller must take the fields in template order and
  // stop after the last control.
  explicit TemplateReader(const void* data) : m_at(static_cast<const uint8_t*>(data)) {}

  template <typename T>
  T Take() {
    T value;
    // Copies the bytes because a field need not lie at an address aligned for T.
    std::memcpy(&value, m_at, sizeof(T));
    m_at += sizeof(T);
    return value;
  }
  // A text field: a zero-terminated UTF-16 string, or 0xFFFF and an ordinal.
  std::string Text(WORD* ordinal = nullptr) {
    // An empty field is a single zero word, so it yields "" and the reader still moves past it.
    WORD first = Take<WORD>();
    if (first == 0xFFFF) {
      const WORD value = Take<WORD>();
      // Written only for the ordinal form: 0xFFFF 0x0080 sets 0x80 and returns "#128". A string
      // leaves the caller's value alone.
      if (ordinal) *ordinal = value;
      return "#" + std::to_string(value);
    }
    std::string text;
    for (; first != 0; first = Take<WORD>()) text += static_cast<char>(first);
    return text;
  }
  void AlignToDword(const void* base) {
    const auto offset = static_cast<size_t>(m_at - static_cast<const uint8_t*>(base));
    // Each control starts on a multiple of four counted from the template's start. Offset 50 skips
    // 2 bytes; the outer remainder makes offset 52 skip 0 instead of 4.
    m_at += (4 - offset % 4) % 4;
  }

 private:
  const uint8_t* m_at;
};

// Templates store the predefined window classes as ordinals. An ordinal outside these cases keeps
// its number, so a mismatch shows it in the failure message.
std::string ClassOfOrdinal(WORD ordinal) {
  switch (ordinal) {
    case 0x80:
      return "Button";
    case 0x81:
      return "Edit";
    case 0x82:
      return "Static";
    case 0x85:
      return "ComboBox";
    default:
      return "#" + std::to_string(ordinal);
  }
}

TEST(LinkedResourcesTest, DialogMatchesTheDialogTable) {
  const DialogTemplate* table = FindDialogTemplate(IDD_CONFIGURATIONS);
  ASSERT_NE(table, nullptr);
  HRSRC resource = FindResourceA(Module(), MAKEINTRESOURCEA(IDD_CONFIGURATIONS), RT_DIALOG);
  ASSERT_NE(resource, nullptr);
  const void* base = LockResource(LoadResource(Module(), resource));
  TemplateReader reader(base);

  // Whole-value equality, so an extra style bit fails as surely as a missing one.
  EXPECT_EQ(reader.Take<DWORD>(), WS_CAPTION | DS_MODALFRAME | DS_CENTERMOUSE | DS_SETFONT);
  EXPECT_EQ(table->style,
            static_cast<uint32_t>(WS_CAPTION | DS_MODALFRAME | DS_CENTERMOUSE | DS_SETFONT));
  EXPECT_EQ(reader.Take<DWORD>(), 0u);  // extended style
  const WORD controls = reader.Take<WORD>();
  // Fatal on a mismatch, because the loop below uses this count to index the table's controls.
  ASSERT_EQ(controls, table->controlCount);
  EXPECT_EQ(reader.Take<short>(), table->x);
  EXPECT_EQ(reader.Take<short>(), table->y);
  EXPECT_EQ(reader.Take<short>(), table->width);
  EXPECT_EQ(reader.Take<short>(), table->height);
  EXPECT_EQ(reader.Text(), "");  // no menu
  EXPECT_EQ(reader.Text(), "");  // the standard dialog class
  EXPECT_EQ(reader.Text(), table->caption);
  // The point size and font name are present only because the style has DS_SETFONT; without it the
  // controls would begin here.
  EXPECT_EQ(reader.Take<WORD>(), table->fontPoints);
  EXPECT_EQ(reader.Text(), table->fontName);

  for (int i = 0; i < controls; ++i) {
    const DialogControl& expected = table->controls[i];
    SCOPED_TRACE("control " + std::to_string(i) + " \"" + expected.text + "\"");
    reader.AlignToDword(base);
    const DWORD style = reader.Take<DWORD>();
    // The table leaves out the child and visible bits and the style that belongs to the control's
    // kind, so they are added before comparing.
    EXPECT_EQ(style, WS_CHILD | WS_VISIBLE | ControlBaseStyle(expected.kind) | expected.style);
    EXPECT_EQ(reader.Take<DWORD>(), 0u);
    EXPECT_EQ(reader.Take<short>(), expected.x);
    EXPECT_EQ(reader.Take<short>(), expected.y);
    EXPECT_EQ(reader.Take<short>(), expected.width);
    EXPECT_EQ(reader.Take<short>(), expected.height);
    // The template holds an unsigned word; the cast makes 0xFFFF compare as -1.
    EXPECT_EQ(static_cast<short>(reader.Take<WORD>()), expected.id);
    // Stays 0 when the class is stored as a string, which then is compared as it was read.
    WORD classOrdinal = 0;
    std::string className = reader.Text(&classOrdinal);
    if (classOrdinal != 0) className = ClassOfOrdinal(classOrdinal);
    EXPECT_EQ(lstrcmpiA(className.c_str(), ControlClassName(expected.kind)), 0) << className;
    EXPECT_EQ(reader.Text(), expected.text);
    // This word ends the control, so with 0 here only the padding lies before the next one.
    EXPECT_EQ(reader.Take<WORD>(), 0);  // no creation data
  }
}

// FALSE leaves each message to the system's default dialog handling, so what the test sees comes
// from the resource alone.
INT_PTR CALLBACK IgnoreEverything(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The system builds the dialog from the resource: the controls the dialog
// procedure talks to are there, with their classes.
TEST(LinkedResourcesTest, SystemCreatesTheDialogFromTheResource) {
  // A modeless dialog returns at once without a message loop, and is ended with DestroyWindow.
  HWND dialog = CreateDialogParamA(Module(), MAKEINTRESOURCEA(IDD_CONFIGURATIONS), nullptr,
                                   IgnoreEverything, 0);
  ASSERT_NE(dialog, nullptr);
  char text[64] = {};
  GetWindowTextA(dialog, text, sizeof(text));
  EXPECT_STREQ(text, "Configurations");
  // Without WS_SYSMENU the caption has no close button.
  EXPECT_EQ(GetWindowLongA(dialog, GWL_STYLE) & WS_SYSMENU, 0);
  for (const auto& [id, className] :
       {std::pair{IDOK, "Button"}, std::pair{IDCANCEL, "Button"}, std::pair{IDC_EFFECT, "ComboBox"},
        std::pair{IDC_THRESHOLD, "Edit"}, std::pair{IDC_CYCLES, "Edit"},
        std::pair{IDC_ISFULL, "Button"}}) {
    HWND control = GetDlgItem(dialog, id);
    ASSERT_NE(control, nullptr) << "control " << id;
    char actual[64] = {};
    GetClassNameA(control, actual, sizeof(actual));
    EXPECT_EQ(lstrcmpiA(actual, className), 0) << "control " << id << " is " << actual;
  }
  DestroyWindow(dialog);
}

}  // namespace
