/*
 * Makes a resource-script string literal from plain text, doubling quotes and backslashes and
 * writing a newline as \n, so that one string stays on one line.
 */
#include "tools/rcgen/ResourceText.h"

std::string QuoteResourceText(const char* text) {
  std::string quoted = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    switch (*c) {
      case '"':
        quoted += "\"\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      default:
        quoted += *c;
    }
  }
  return quoted + "\"";
}
