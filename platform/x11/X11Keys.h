// X key symbols as the system's virtual-key codes.
#pragma once

#include <X11/Xlib.h>

namespace platform::x11 {

// The virtual-key code of a key symbol: letters and digits as their upper
// case character, the common editing and function keys by their codes; 0
// for keys the saver has no name for.
unsigned VirtualKeyOf(KeySym symbol);

}  // namespace platform::x11
