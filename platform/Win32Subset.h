// The subset of the Win32 interface that the saver calls, for systems without
// it: exactly these types, constants and functions, with the documented values
// and meanings. Implemented in platform/linux/ over the selected backend.
// Include "platform/Win32.h", never this file directly.
#pragma once

#include <cstdint>

// ---- Calling conventions (no-ops here) -------------------------------------
#define WINAPI
#define CALLBACK
#define APIENTRY

// ---- Basic types ------------------------------------------------------------
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed width, because unsigned long, the Windows definition, has 64 bits on 64-bit Linux. The
// same holds for LONG below.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* PVOID;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef DWORD* LPDWORD;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
// Message parameters are as wide as a pointer, so a message can carry one, as CB_ADDSTRING does
// with its string in lParam.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
// Red is in the low byte (0x00BBGGRR), the reverse of the 0x00RRGGBB words that pictures use.
typedef DWORD COLORREF;
// The status itself is the result, with 0 for success, so the test is the opposite of that for a
// BOOL function.
typedef LONG LSTATUS;
typedef DWORD REGSAM;

// Handles are opaque pointers, distinct per kind as on Windows.
#define VITRASCOPE_DECLARE_HANDLE(name) \
  struct name##__;                      \
  typedef struct name##__* name
// Expands to a pointer to struct HWND__, which this header never defines: handles can be passed
// and compared but not dereferenced, and mixing two kinds does not compile.
VITRASCOPE_DECLARE_HANDLE(HWND);
VITRASCOPE_DECLARE_HANDLE(HINSTANCE);
VITRASCOPE_DECLARE_HANDLE(HICON);
VITRASCOPE_DECLARE_HANDLE(HBRUSH);
VITRASCOPE_DECLARE_HANDLE(HMENU);
VITRASCOPE_DECLARE_HANDLE(HKEY);
#undef VITRASCOPE_DECLARE_HANDLE
// The same type as HICON, so the compiler does not tell the two apart.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HKEY* PHKEY;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---- Structures ---------------------------------------------------------------
typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

// right and bottom lie just outside the rectangle: left 10 and right 110 make a width of 100.
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;

// For WM_QUIT hwnd is null and wParam holds the exit code given to PostQuitMessage, so a loop has
// to look for it itself; no window procedure receives it.
typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
// Unlike a WNDPROC, a dialog procedure returns nonzero for a message it handled and zero to have
// the default done; it does not call DefWindowProcA.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagWNDCLASSEXA {
  // To be set to sizeof(WNDCLASSEXA) before the class is registered.
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA;

// ---- Macros -------------------------------------------------------------------
#define LOWORD(l) ((WORD)(((UINT_PTR)(l)) & 0xffff))
// For WM_COMMAND the low word of wParam is the control's id and the high word its notification:
// 0x00010005 is notification 1 from control 5.
#define HIWORD(l) ((WORD)((((UINT_PTR)(l)) >> 16) & 0xffff))
// Each half is cut to 16 bits first, so a negative low half cannot reach the high one:
// MAKEWPARAM(-1, 2) is 0x0002FFFF.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)(((WORD)(l)) | (((DWORD)(WORD)(h)) << 16)))
#define MAKELONG(l, h) ((LONG)(((WORD)(l)) | (((DWORD)(WORD)(h)) << 16)))
// The step through DWORD prevents sign extension: MAKELPARAM(0, 0x8000) is 0x80000000 with 64-bit
// pointers too.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
// Carries a 16-bit id in a pointer's low bits. Such a pointer addresses nothing, so code that
// takes names must test IS_INTRESOURCE before reading the string.
#define MAKEINTRESOURCEA(i) ((LPSTR)((UINT_PTR)((WORD)(i))))
#define IS_INTRESOURCE(p) ((((UINT_PTR)(p)) >> 16) == 0)

#define MAX_PATH 260

// ---- Window messages ----------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208

#define PM_NOREMOVE 0x0000
// Without removal the same message is found again by the next peek.
#define PM_REMOVE 0x0001

// ---- Window styles, show commands, metrics -----------------------------------
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
// Includes the bit of WS_BORDER (0x00800000), so a test for a caption must compare the whole mask.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

#define SW_HIDE 0
#define SW_SHOW 5

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79

#define SPI_SETSCREENSAVERRUNNING 0x0061

// ---- Dialogs and controls --------------------------------------------------------
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_CENTERMOUSE 0x1000L

#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
// Button kinds are numbers, not flags: 3 contains the bit of BS_DEFPUSHBUTTON, so compare the
// whole kind.
#define BS_AUTOCHECKBOX 0x00000003L
#define SS_LEFT 0x00000000L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NUMBER 0x2000L
#define CBS_DROPDOWNLIST 0x0003L

#define IDOK 1
#define IDCANCEL 2

// CB_GETCURSEL gives this when nothing is selected; check for it before using the result as an
// index.
#define CB_ERR (-1)
#define CB_ADDSTRING 0x0143
#define CB_GETCURSEL 0x0147
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#define CBN_SELCHANGE 1

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001

// ---- Message boxes, cursors, icons --------------------------------------------
#define MB_OK 0x00000000L
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// ---- Registry -------------------------------------------------------------------
#define HKEY_CLASSES_ROOT ((HKEY)(UINT_PTR)0x80000000u)
// The root keys are fixed values that serve as a parent key without being opened. The constants
// are unsigned, so they are zero-extended in a 64-bit pointer.
#define HKEY_CURRENT_USER ((HKEY)(UINT_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(UINT_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(UINT_PTR)0x80000003u)
#define HKEY_PERFORMANCE_DATA ((HKEY)(UINT_PTR)0x80000004u)
#define HKEY_CURRENT_CONFIG ((HKEY)(UINT_PTR)0x80000005u)
#define HKEY_DYN_DATA ((HKEY)(UINT_PTR)0x80000006u)

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
// 0x20000 plus query (0x1), enumerate (0x8) and notify (0x10); KEY_WRITE is 0x20000 plus set (0x2)
// and create (0x4).
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006

#define REG_NONE 0
#define REG_SZ 1
#define REG_BINARY 3
#define REG_DWORD 4

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_MORE_DATA 234L

// ---- user32 -----------------------------------------------------------------------
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
BOOL WINAPI ShowWindow(HWND window, int showCommand);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Waits for new input only; messages that a peek has already seen and left queued do not end the
// wait, so empty the queue first.
BOOL WINAPI WaitMessage(void);
// Belongs before DispatchMessageA: it is what posts WM_CHAR for a WM_KEYDOWN.
BOOL WINAPI TranslateMessage(const MSG* message);
LRESULT WINAPI DispatchMessageA(const MSG* message);
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
// Returns the receiver's result, so it waits until the message is handled; PostMessageA only
// queues it.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI GetWindowRect(HWND window, LPRECT rect);
HWND WINAPI GetDesktopWindow(void);
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
BOOL WINAPI GetCursorPos(LPPOINT point);
// Moves a counter, and the cursor shows while that is 0 or more, so each hide needs its own
// matching show.
int WINAPI ShowCursor(BOOL show);
int WINAPI GetSystemMetrics(int index);
BOOL WINAPI SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);

// Dialogs and their controls.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM initParam);
// `result` becomes the return value of the DialogBoxParamA call that is running the dialog.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
HWND WINAPI GetDlgItem(HWND dialog, int id);
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text);
int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int bufferMax);

// ---- advapi32 ---------------------------------------------------------------------
LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LSTATUS WINAPI RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
// dataSize goes both ways: the buffer's size in bytes on entry, the value's size on return. With
// ERROR_MORE_DATA it tells how much room is needed.
LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                                LPBYTE data, LPDWORD dataSize);
LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type,
                              const BYTE* data, DWORD dataSize);
LSTATUS WINAPI RegCloseKey(HKEY key);

// ---- kernel32 -----------------------------------------------------------------------
UINT WINAPI GetSystemDirectoryA(LPSTR buffer, UINT size);
// Takes the size first and the buffer second, the reverse of GetSystemDirectoryA.
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer);
BOOL WINAPI CopyFileA(LPCSTR existingFile, LPCSTR newFile, BOOL failIfExists);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// ---- Entry point, defined by the program ----------------------------------------------
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                   int showCommand);
