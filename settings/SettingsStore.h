// Loading and saving the four settings under "HKCU\Software\Vitrascope".
#pragma once

// Opens (creating it if missing) the settings key and reads the four values
// into g_settings; a value that cannot be read takes its default.
void LoadSettings();
// Writes the four values from g_settings.
void SaveSettings();
