/*
 * Hands out the argument count and vector last recorded, without copying them.
 */
#include "platform/Process.h"

#include "platform/linux/ProcessArguments.h"

namespace platform {
namespace {

// Zero and null until SetProcessArguments runs.
int g_argc = 0;
char** g_argv = nullptr;

}  // namespace

void SetProcessArguments(int argc, char** argv) {
  g_argc = argc;
  g_argv = argv;
}

int ArgumentCount() { return g_argc; }
char** ArgumentVector() { return g_argv; }

}  // namespace platform
