// Loading and saving the four settings under "HKCU\Software\Vitrascope".
#pragma once

#include <string>

// Opens (creating it if missing) the settings key and reads the four values
// into g_settings; a value that cannot be read takes its default.
void LoadSettings();

// Writes the four values from g_settings, in order, opening the key again
// if the load could not, as one registry save (platform/RegistrySave.h):
// where the store allows it, all four are stored or none. Stops at the first
// that cannot be written: false then, with `failure` (unless null) naming
// where the settings live and why.
bool SaveSettings(std::string* failure = nullptr);
