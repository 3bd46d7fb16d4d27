// Text as the resource script writes it, shared by every part of the
// script that names a string.
#pragma once

#include <string>

// `text` as a quoted resource-script string.
std::string QuoteResourceText(const char* text);
