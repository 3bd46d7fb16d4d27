// The preview host's handle as the command line gives it: a decimal number.
#pragma once

#include <cstdint>

// Reads `text` as the runtime's atoi does: leading blanks skipped, an
// optional sign, then digits up to the first other character; no digits
// give 0. A number beyond the 32-bit range gives the nearest end of it.
int32_t ReadHostHandle(const char* text);
