// BACKEND      x11: key symbols to virtual-key codes.
// SUPPORTS     letters, digits, the keypad digits, function keys F1-F24,
//              arrows, editing keys, modifiers.
// LIMITATIONS  other keys map to 0: the saver only needs to see that a key
//              was pressed.
// DEPENDS      Xlib.
#include "platform/x11/X11Keys.h"

#include <X11/keysym.h>

namespace platform::x11 {
namespace {

struct KeyName {
  KeySym symbol;
  unsigned virtualKey;
};

constexpr KeyName kNamedKeys[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09},         {XK_Return, 0x0D},    {XK_KP_Enter, 0x0D},
    {XK_Shift_L, 0x10},   {XK_Shift_R, 0x10},     {XK_Control_L, 0x11}, {XK_Control_R, 0x11},
    {XK_Alt_L, 0x12},     {XK_Alt_R, 0x12},       {XK_Pause, 0x13},     {XK_Caps_Lock, 0x14},
    {XK_Escape, 0x1B},    {XK_space, 0x20},       {XK_Prior, 0x21},     {XK_Next, 0x22},
    {XK_End, 0x23},       {XK_Home, 0x24},        {XK_Left, 0x25},      {XK_Up, 0x26},
    {XK_Right, 0x27},     {XK_Down, 0x28},        {XK_Print, 0x2C},     {XK_Insert, 0x2D},
    {XK_Delete, 0x2E},    {XK_Super_L, 0x5B},     {XK_Super_R, 0x5C},   {XK_Menu, 0x5D},
    {XK_Num_Lock, 0x90},  {XK_Scroll_Lock, 0x91},
};

}  // namespace

unsigned VirtualKeyOf(KeySym symbol) {
  if (symbol >= XK_a && symbol <= XK_z) return static_cast<unsigned>('A' + (symbol - XK_a));
  if (symbol >= XK_A && symbol <= XK_Z) return static_cast<unsigned>(symbol);
  if (symbol >= XK_0 && symbol <= XK_9) return static_cast<unsigned>(symbol);
  if (symbol >= XK_KP_0 && symbol <= XK_KP_9)
    return static_cast<unsigned>(0x60 + (symbol - XK_KP_0));
  if (symbol >= XK_F1 && symbol <= XK_F24) return static_cast<unsigned>(0x70 + (symbol - XK_F1));
  for (const KeyName& key : kNamedKeys) {
    if (key.symbol == symbol) return key.virtualKey;
  }
  return 0;
}

}  // namespace platform::x11
