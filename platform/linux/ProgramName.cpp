/*
 * Stores and returns one process-wide name by pointer, without copying.
 */
#include "platform/linux/ProgramName.h"

namespace platform {
namespace {

const char* g_name = "vitrascope";

}  // namespace

void SetProgramName(const char* name) {
  // Null or empty keeps the current name.
  if (name != nullptr && *name != '\0') g_name = name;
}

const char* ProgramName() { return g_name; }

}  // namespace platform
