#include "settings/SettingsStore.h"

#include <cstdint>

#include "platform/RegistryFailure.h"
#include "settings/MyRegistry.h"
#include "settings/Settings.h"

namespace {

const char kSettingsKey[] = "HKCU\\Software\\Vitrascope";

struct StoredSetting {
  const char* valueName;
  int32_t Settings::*field;
};

// In the order they are read and written.
const StoredSetting kStoredSettings[] = {
    {"threshold", &Settings::threshold},
    {"numEffect", &Settings::numEffect},
    {"nbCycles", &Settings::nbCycles},
    {"isFull", &Settings::isFull},
};

// The settings key, opened by LoadSettings and kept for the whole run.
CMyRegistry& SettingsKey() {
  static CMyRegistry key(1);
  return key;
}

}  // namespace

void LoadSettings() {
  CMyRegistry& key = SettingsKey();
  key.Open(kSettingsKey);
  const Settings defaults;
  for (const StoredSetting& setting : kStoredSettings) {
    if (!key.ReadDword(setting.valueName, &(g_settings.*setting.field))) {
      g_settings.*setting.field = defaults.*setting.field;
    }
  }
}

bool SaveSettings(std::string* failure) {
  CMyRegistry& key = SettingsKey();
  // The store may have been busy or unreadable at the start only.
  if (!key.IsOpen()) key.Open(kSettingsKey);
  for (const StoredSetting& setting : kStoredSettings) {
    if (!key.WriteDword(setting.valueName, g_settings.*setting.field)) {
      if (failure != nullptr)
        *failure = platform::RegistryFailureText(kSettingsKey, key.LastStatus());
      return false;
    }
  }
  return true;
}
