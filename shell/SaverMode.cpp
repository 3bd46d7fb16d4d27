/*
 * Maps the switch text to a run mode by trying a table of two-character prefixes, then one whole
 * word; null or empty text means configuration.
 */
#include "shell/SaverMode.h"

#include <cstring>

namespace {

struct SwitchMode {
  const char* prefix;
  SaverMode mode;
};

// Tested in this order.
const SwitchMode kSwitches[] = {
    {"/S", kModeFullScreen},
    {"-S", kModeFullScreen},
    {"/s", kModeFullScreenAnnounced},
    {"-s", kModeFullScreenAnnounced},
    {"/c", kModeConfiguration},
    {"-c", kModeConfiguration},
    {"/p", kModePreview},
    {"-p", kModePreview},
};

}  // namespace

SaverMode ParseSaverMode(const char* text) {
  if (text == nullptr || text[0] == '\0') return kModeConfiguration;
  for (const SwitchMode& entry : kSwitches) {
    // Only two characters count, so "/screen" is taken as "/s". A lone "/" matches nothing,
    // because its terminator differs from the second letter.
    if (std::strncmp(text, entry.prefix, 2) == 0) return entry.mode;
  }
  if (std::strcmp(text, "debug") == 0) return kModeDebug;
  return kModeUnrecognised;
}
