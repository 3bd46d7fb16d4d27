// The one header the program includes for the system's types, constants and
// calls. On Windows it is the system's own header; elsewhere it is our own
// subset, implemented over the backends in platform/linux/.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "platform/Win32Subset.h"
#endif
