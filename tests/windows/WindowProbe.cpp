// Looks at another program's windows from inside the same Windows session,
// for the end-to-end tests: what a person would read on the screen.
//   WindowProbe wait <caption> <seconds>
//     waits for a visible top-level window with that caption, then prints
//       window <TAB> <class> <TAB> <caption>
//     and for each of its child windows
//       <id> <TAB> <class> <TAB> <check state, or -> <TAB> <text>
//     Exit code 1 when no such window came.
//   WindowProbe gone <caption> <seconds>
//     waits until no such window is left. Exit code 1 if it stays.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void PrintLine(const char* first, const char* className, const char* check, const char* text) {
  std::printf("%s\t%s\t%s\t", first, className, check);
  // One line per window: line breaks in a text show as \n.
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '\n') {
      std::printf("\\n");
    } else if (*c != '\r') {
      std::putchar(*c);
    }
  }
  std::putchar('\n');
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  char className[64] = {};
  GetClassNameA(child, className, sizeof(className));
  // GetWindowTextA does not ask a control of another process for its text.
  char text[1024] = {};
  SendMessageA(child, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text));
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  const bool checkBox =
      lstrcmpiA(className, "Button") == 0 && (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
  const char* check = "-";
  if (checkBox)
    check = SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "unchecked";
  char id[16];
  std::snprintf(id, sizeof(id), "%d", static_cast<int>(static_cast<short>(GetDlgCtrlID(child))));
  PrintLine(id, className, check, text);
  return TRUE;
}

HWND FindVisible(const char* caption) {
  HWND window = FindWindowA(nullptr, caption);
  return window && IsWindowVisible(window) ? window : nullptr;
}

HWND WaitFor(const char* caption, int seconds, bool present) {
  for (int tick = 0; tick <= seconds * 10; ++tick) {
    HWND window = FindVisible(caption);
    if ((window != nullptr) == present) return window;
    Sleep(100);
  }
  return present ? nullptr : FindVisible(caption);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s wait|gone <caption> <seconds>\n", argv[0]);
    return 2;
  }
  const char* caption = argv[2];
  const int seconds = std::atoi(argv[3]);
  if (std::strcmp(argv[1], "gone") == 0) return WaitFor(caption, seconds, false) ? 1 : 0;

  HWND window = WaitFor(caption, seconds, true);
  if (!window) {
    std::fprintf(stderr, "no visible window \"%s\" within %d s\n", caption, seconds);
    return 1;
  }
  char className[64] = {};
  GetClassNameA(window, className, sizeof(className));
  char title[256] = {};
  GetWindowTextA(window, title, sizeof(title));
  PrintLine("window", className, "-", title);
  EnumChildWindows(window, PrintChild, 0);
  std::fflush(stdout);
  return 0;
}
